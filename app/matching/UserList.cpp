// Decoding the user list: simdjson reads the bytes, one table says which key fills which field and how.
#include "app/matching/UserList.h"

#include "app/service/JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <simdjson.h>

#include <array>
#include <limits>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vk {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// How a key's value becomes its field. Shared texts repeat across the list (gender, cohort, school): one
// copy each spares a hundred thousand allocations and as many copies in memory.
enum class Kind { Text, SharedText, Integer, Float };

struct Field
{
    std::string_view key;
    Kind kind;
    QString VSUser::*text = nullptr;
    int VSUser::*integer = nullptr;
    double VSUser::*real = nullptr;
};

constexpr Field text(std::string_view key, QString VSUser::*member, Kind kind = Kind::Text)
{
    return { key, kind, member };
}

// In the order the match service sends them, so that a lookup usually hits the entry after the last one.
constexpr std::array<Field, 14> kFields { {
    text("randId", &VSUser::randId),
    text("userId", &VSUser::userID),
    text("userName", &VSUser::userName),
    text("displayName", &VSUser::displayName),
    { "age", Kind::Integer, nullptr, &VSUser::age },
    text("sex", &VSUser::sex, Kind::SharedText),
    text("infoText", &VSUser::infoText),
    text("profilePic", &VSUser::profilePic),
    { "lat", Kind::Float, nullptr, nullptr, &VSUser::lat },
    { "lon", Kind::Float, nullptr, nullptr, &VSUser::lon },
    text("school", &VSUser::school, Kind::SharedText),
    text("vakoKull", &VSUser::vakoKull, Kind::SharedText),
    text("deviceToken", &VSUser::deviceToken),
    text("pictures", &VSUser::pictures),
} };

// --- the rules, whatever the parser -------------------------------------------------------------------

// A number written as text, as the lenient readers write it.
QString textOfNumber(double d)
{
    constexpr double kInt64Bound = 9223372036854775808.0; // 2^63
    if (d >= -kInt64Bound && d < kInt64Bound && d == double(qint64(d)))
        return QString::number(qint64(d));
    return QString::number(d);
}

// The integer part of a number; beyond the range of an int, the nearest end of it.
int integerOfNumber(double d)
{
    if (!(d > double(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (!(d < double(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return int(d);
}

// Numbers also come as numeric text; the plain forms skip the lenient reader.
int integerOfText(const QString &s)
{
    bool ok = false;
    const int n = s.toInt(&ok);
    return ok ? n : json::integer(QJsonValue(s));
}

double floatOfText(const QString &s)
{
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok ? d : json::number(QJsonValue(s));
}

// Positions are kept as 32-bit floats, as the phone keeps them; beyond their range, infinity.
double asFloat(double d)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    if (d > kMax || d < -kMax)
        return d > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    return double(float(d));
}

// --- the fast path: simdjson --------------------------------------------------------------------------

class Interner
{
public:
    // The views point into the parser's buffers, which live as long as the decoding.
    QString operator()(std::string_view utf8)
    {
        // A field has a handful of values (two genders, five cohorts, some schools): a short list
        // searched in order beats hashing each one.
        for (const auto &[seen, text] : m_few) {
            if (seen == utf8)
                return text;
        }
        if (m_few.size() < kFew) {
            m_few.emplace_back(utf8, QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
            return m_few.back().second;
        }
        auto it = m_many.find(utf8);
        if (it == m_many.end())
            it = m_many.emplace(utf8, QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))).first;
        return it->second;
    }

private:
    static constexpr size_t kFew = 8;
    std::vector<std::pair<std::string_view, QString>> m_few;
    std::unordered_map<std::string_view, QString> m_many;
};

double numberOf(element value)
{
    switch (value.type()) {
    case element_type::INT64:
        return double(value.get_int64().value_unsafe());
    case element_type::UINT64:
        return double(value.get_uint64().value_unsafe());
    default:
        return value.get_double().value_unsafe();
    }
}

bool isNumber(element value)
{
    const element_type type = value.type();
    return type == element_type::INT64 || type == element_type::UINT64 || type == element_type::DOUBLE;
}

QString textOf(element value)
{
    if (value.is_string()) {
        const std::string_view s = value.get_string().value_unsafe();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    if (isNumber(value))
        return textOfNumber(numberOf(value));
    if (value.is_bool())
        return value.get_bool().value_unsafe() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

int integerOf(element value)
{
    if (isNumber(value))
        return integerOfNumber(numberOf(value));
    if (value.is_bool())
        return value.get_bool().value_unsafe() ? 1 : 0;
    return value.is_string() ? integerOfText(textOf(value)) : 0;
}

double floatOf(element value)
{
    if (isNumber(value))
        return asFloat(numberOf(value));
    if (value.is_bool())
        return value.get_bool().value_unsafe() ? 1 : 0;
    return value.is_string() ? asFloat(floatOfText(textOf(value))) : 0;
}

class RecordReader
{
public:
    VSUser read(element item)
    {
        VSUser u;
        simdjson::dom::object object;
        if (item.get_object().get(object) != simdjson::SUCCESS)
            return u;
        for (const simdjson::dom::key_value_pair field : object) {
            if (const Field *f = find(field.key))
                apply(*f, field.value, u);
        }
        return u;
    }

private:
    const Field *find(std::string_view key)
    {
        for (size_t i = 0; i < kFields.size(); ++i) {
            const size_t at = (m_next + i) % kFields.size();
            if (kFields[at].key == key) {
                m_next = at + 1;
                return &kFields[at];
            }
        }
        return nullptr;
    }

    void apply(const Field &f, element value, VSUser &u)
    {
        switch (f.kind) {
        case Kind::Text:
            u.*f.text = textOf(value);
            break;
        case Kind::SharedText:
            u.*f.text = value.is_string()
                ? m_shared[size_t(&f - kFields.data())](value.get_string().value_unsafe())
                : textOf(value);
            break;
        case Kind::Integer:
            u.*f.integer = integerOf(value);
            break;
        case Kind::Float:
            u.*f.real = floatOf(value);
            break;
        }
    }

    size_t m_next = 0;
    std::array<Interner, kFields.size()> m_shared; // by field
};

// The array under `key` of a parsed answer; a repeated key counts by its last value, as in QJsonObject.
bool usersOf(element root, std::string_view key, simdjson::dom::array &users)
{
    simdjson::dom::object object;
    if (root.get_object().get(object) != simdjson::SUCCESS)
        return false;
    bool found = false;
    for (const simdjson::dom::key_value_pair field : object) {
        if (field.key == key)
            found = field.value.get_array().get(users) == simdjson::SUCCESS;
    }
    return found;
}

// --- the exact path: QJsonDocument, for what simdjson refuses but Qt reads -----------------------------
// (a byte-order mark, "1.", integers beyond 64 bits, unescaped control characters, lone surrogates)

QList<VSUser> decodeWithQt(const QByteArray &body, std::string_view key)
{
    const QJsonArray users = QJsonDocument::fromJson(body)
                                 .object()
                                 .value(QLatin1StringView(key.data(), qsizetype(key.size())))
                                 .toArray();
    QList<VSUser> list;
    list.reserve(users.size());
    for (const QJsonValue &item : users) {
        const QJsonObject o = item.toObject();
        VSUser u;
        for (const Field &f : kFields) {
            const QJsonValue value = o.value(QLatin1StringView(f.key.data(), qsizetype(f.key.size())));
            switch (f.kind) {
            case Kind::Text:
            case Kind::SharedText:
                u.*f.text = value.isDouble() ? textOfNumber(value.toDouble()) : json::text(value);
                break;
            case Kind::Integer:
                u.*f.integer = value.isDouble() ? integerOfNumber(value.toDouble())
                    : value.isString()          ? integerOfText(value.toString())
                                                : json::integer(value);
                break;
            case Kind::Float:
                u.*f.real = asFloat(value.isString() ? floatOfText(value.toString()) : json::number(value));
                break;
            }
        }
        list.append(std::move(u));
    }
    return list;
}

QList<VSUser> decodeWith(
    simdjson::dom::parser &parser, const QByteArray &body, std::string_view key = "users")
{
    element root;
    if (parser.parse(body.constData(), size_t(body.size())).get(root) != simdjson::SUCCESS)
        return decodeWithQt(body, key);
    QList<VSUser> list;
    simdjson::dom::array users;
    if (!usersOf(root, key, users))
        return list;
    list.reserve(qsizetype(users.size()));
    RecordReader reader;
    for (const element item : users)
        list.append(reader.read(item));
    return list;
}

} // namespace

class UserList::Buffers
{
public:
    std::mutex inUse;
    simdjson::dom::parser parser;
};

std::shared_ptr<UserList::Buffers> UserList::makeBuffers()
{
    return std::make_shared<Buffers>();
}

QList<VSUser> UserList::decode(const QByteArray &body)
{
    simdjson::dom::parser parser;
    return decodeWith(parser, body);
}

QList<VSUser> UserList::decodeCandidates(const QByteArray &body)
{
    simdjson::dom::parser parser;
    return decodeWith(parser, body, "candidates");
}

QList<VSUser> UserList::decode(const QByteArray &body, Buffers &buffers)
{
    const std::unique_lock<std::mutex> lock(buffers.inUse, std::try_to_lock);
    return lock.owns_lock() ? decodeWith(buffers.parser, body) : decode(body);
}

} // namespace vk
