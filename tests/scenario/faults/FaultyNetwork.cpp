// The scripted server's faults and the shortened transport.
#include "FaultyNetwork.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vk::test {

namespace {

constexpr int kDeepNesting = 100000;
constexpr qsizetype kTenMegabytes = 10 * 1024 * 1024;

const QRegularExpression kLongPoll(QStringLiteral("/notifications$"));

QJsonValue numbersForTexts(const QJsonValue &value)
{
    if (value.isString())
        return 12345;
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &item : value.toArray())
            out.append(numbersForTexts(item));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            out.insert(it.key(), numbersForTexts(it.value()));
        return out;
    }
    return value;
}

QJsonValue nulls(const QJsonValue &value)
{
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &item : value.toArray())
            out.append(item.isArray() || item.isObject() ? nulls(item) : QJsonValue(QJsonValue::Null));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            out.insert(it.key(),
                it.value().isArray() || it.value().isObject() ? nulls(it.value())
                                                              : QJsonValue(QJsonValue::Null));
        return out;
    }
    return QJsonValue::Null;
}

// The good answer with 10 MB more: inside its first text value when it has one, after it when it is other
// JSON, before it when it is a text (so a marker the app looks for near the start is out of reach).
// Spliced as bytes, so making it costs the server no time the client would count as silence.
QByteArray tenMegabytesMore(const QByteArray &good)
{
    const qsizetype text = good.indexOf(":\"");
    if (text >= 0)
        return good.left(text + 2) + QByteArray(kTenMegabytes, 'x') + good.mid(text + 2);
    if (good.startsWith('{') || good.startsWith('['))
        return good + QByteArray(kTenMegabytes, ' ');
    return QByteArray(kTenMegabytes, 'x') + good;
}

QByteArray json(const QJsonValue &value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    // A bare value: QJsonDocument writes only lists and objects.
    const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// The good answer as JSON, or none when it is a text answer.
std::optional<QJsonValue> goodJson(const ScriptedAnswer &good)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(good.body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QByteArray wrongShape(const ScriptedAnswer &good, Fault fault)
{
    const auto value = goodJson(good);
    switch (fault) {
    case Fault::ObjectForArray:
        if (!value)
            return R"({"success":true,"data":{"list":[1,2]}})";
        if (value->isArray())
            return json(QJsonObject { { QStringLiteral("list"), *value } });
        return json(QJsonArray { *value, *value });
    case Fault::NumbersForTexts:
        return value ? json(numbersForTexts(*value)) : QByteArray("12345");
    case Fault::NullsEverywhere:
        return value ? json(nulls(*value)) : QByteArray("null");
    case Fault::DeepNesting:
        if (value && value->isObject())
            return QByteArray(kDeepNesting, '{').replace("{", "{\"a\":") + "1"
                + QByteArray(kDeepNesting, '}');
        return QByteArray(kDeepNesting, '[') + QByteArray(kDeepNesting, ']');
    case Fault::TenMegabytes:
        return tenMegabytesMore(good.body);
    default:
        return good.body;
    }
}

} // namespace

bool isNoAnswer(Fault fault)
{
    return fault == Fault::Silent || fault == Fault::Refused || fault == Fault::ResetMidBody;
}

const char *faultName(Fault fault)
{
    switch (fault) {
    case Fault::None:
        return "good answer";
    case Fault::Silent:
        return "no answer until the time-out";
    case Fault::Refused:
        return "connection refused";
    case Fault::ResetMidBody:
        return "reset in the middle of the body";
    case Fault::Html500:
        return "500 with an HTML page";
    case Fault::TruncatedJson:
        return "truncated JSON";
    case Fault::ObjectForArray:
        return "an object for a list";
    case Fault::NumbersForTexts:
        return "numbers for texts";
    case Fault::NullsEverywhere:
        return "nulls everywhere";
    case Fault::DeepNesting:
        return "deep nesting";
    case Fault::TenMegabytes:
        return "a 10 MB body";
    case Fault::WrongContentType:
        return "wrong content type";
    }
    return "?";
}

LocalHttpResponse faultyAnswer(const ScriptedAnswer &good, Fault fault)
{
    LocalHttpResponse response = LocalHttpResponse::text(good.body, good.contentType, good.status);
    response.hold = good.hold;
    switch (fault) {
    case Fault::None:
    case Fault::Refused: // never reaches the server
        break;
    case Fault::Silent:
        response.hold = true;
        break;
    case Fault::ResetMidBody:
        response = LocalHttpResponse::cutShort(good.body.isEmpty() ? QByteArray(64, 'x') : good.body);
        response.contentType = good.contentType;
        break;
    case Fault::Html500:
        response
            = LocalHttpResponse::text("<!DOCTYPE html><html><head><title>500 Internal Server Error</title>"
                                      "</head><body><h1>Internal Server Error</h1><p>The server "
                                      "encountered an internal error.</p></body></html>",
                "text/html; charset=iso-8859-1", 500);
        break;
    case Fault::TruncatedJson:
        response.body = good.body.left(good.body.size() / 2);
        response.hold = false;
        break;
    case Fault::WrongContentType:
        response.contentType = "image/jpeg; charset=utf-16";
        response.hold = false;
        break;
    default:
        response.body = wrongShape(good, fault);
        response.contentType = "application/json";
        response.hold = false;
        break;
    }
    return response;
}

QString requestKey(const QByteArray &method, const QString &path)
{
    return QString::fromLatin1(method) + QLatin1Char(' ') + path;
}

ScriptedServer::ScriptedServer()
{
    m_server.listen();
    m_server.setHandler([this](const LocalHttpRequest &request) { return respond(request); });
    // A port that was free a moment ago and has nobody listening on it now.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    m_refusingPort = probe.serverPort();
    probe.close();
}

QString ScriptedServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.port());
}

void ScriptedServer::answer(const QString &pattern, ScriptedAnswer good)
{
    m_good.prepend({ QRegularExpression(pattern), std::move(good) });
}

void ScriptedServer::override(const QString &pattern, ScriptedAnswer good)
{
    m_overrides.prepend({ QRegularExpression(pattern), std::move(good) });
}

void ScriptedServer::setFault(const QString &pattern, Fault fault)
{
    m_faultPattern = QRegularExpression(pattern);
    m_fault = fault;
    m_faulted = 0;
    m_overrides.clear();
    m_server.clearRequests();
}

LocalHttpResponse ScriptedServer::respond(const LocalHttpRequest &request)
{
    const QString key = requestKey(request.method, QString::fromLatin1(request.path()));
    ScriptedAnswer good { "ok" };
    bool found = false;
    for (const auto *list : { &m_overrides, &m_good }) {
        for (const auto &[pattern, answer] : *list) {
            if (!found && pattern.match(key).hasMatch()) {
                good = answer;
                found = true;
            }
        }
    }
    if (!m_faultPattern.pattern().isEmpty() && m_faultPattern.match(key).hasMatch()) {
        ++m_faulted;
        return faultyAnswer(good, m_fault);
    }
    return faultyAnswer(good, Fault::None);
}

FaultyTransport::FaultyTransport(RunLoop &loop, const ScriptedServer &server)
    : m_real(loop)
    , m_server(server)
{
}

bool FaultyTransport::adjust(HttpRequest &request) const
{
    const QString key = requestKey(request.method, request.url.path());
    const bool faulted
        = !m_server.faultPattern().pattern().isEmpty() && m_server.faultPattern().match(key).hasMatch();
    // Only the request the server keeps silent on waits out the short time-out: the others are answered by a
    // server on this thread, which a loaded machine (or a sanitizer build) can slow past half a second, and
    // a user list timed out that way left no card to like and the row's request unsent.
    const bool silent = faulted && m_server.fault() == Fault::Silent;
    request.timeout *= silent ? kSilentTimeoutScale : kTimeoutScale;
    if (faulted && m_server.fault() == Fault::Refused)
        request.url.setPort(m_server.refusingPort());
    return faulted;
}

void FaultyTransport::wrap(HttpRequest &request, SuccessHandler &onSuccess, FailureHandler &onFailure)
{
    const bool faulted = adjust(request);
    // A long poll is meant to stay open, unless the test waits for its time-out.
    const bool counted
        = !kLongPoll.match(request.url.path()).hasMatch() || (faulted && m_server.fault() == Fault::Silent);
    if (counted)
        ++m_open;
    // Counted once the app's own handler has run, so a check after it sees what the handler did.
    auto finished = [this, faulted, counted] {
        if (counted)
            --m_open;
        if (faulted)
            ++m_finishedFaulted;
    };
    onSuccess = [handler = std::move(onSuccess), finished](const HttpResponse &response) {
        if (handler)
            handler(response);
        finished();
    };
    onFailure = [handler = std::move(onFailure), finished](const HttpError &error) {
        if (handler)
            handler(error);
        finished();
    };
}

RequestId FaultyTransport::start(HttpRequest request, SuccessHandler onSuccess, FailureHandler onFailure)
{
    wrap(request, onSuccess, onFailure);
    return m_real.start(std::move(request), std::move(onSuccess), std::move(onFailure));
}

void FaultyTransport::startSynchronous(
    HttpRequest request, SuccessHandler onSuccess, FailureHandler onFailure)
{
    wrap(request, onSuccess, onFailure);
    m_real.startSynchronous(std::move(request), std::move(onSuccess), std::move(onFailure));
}

} // namespace vk::test
