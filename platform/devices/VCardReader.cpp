// vCard parsing written by hand: no packaged Qt library reads vCards.
#include "platform/devices/VCardReader.h"

#include <QStringDecoder>

namespace vk {

namespace {

// One content line taken apart: the name with its group prefix dropped, the raw parameter strings
// that followed ';', and the undecoded value after the colon.
struct Property
{
    QByteArray name; // upper-case, without group
    QList<QByteArray> parameters;
    QByteArray value;

    // Finds a KEY=value parameter by case-insensitive key and returns the value upper-cased with
    // quotes removed, so charset="utf-8" gives UTF-8. An absent key gives an empty array.
    [[nodiscard]] QByteArray parameter(const QByteArray &key) const
    {
        for (const QByteArray &p : parameters) {
            const qsizetype eq = p.indexOf('=');
            if (eq > 0 && p.left(eq).trimmed().toUpper() == key)
                return p.mid(eq + 1).trimmed().toUpper().replace('"', "");
        }
        return {};
    }
    // A parameter counts whether it is written as ENCODING=QUOTED-PRINTABLE or as the bare word
    // QUOTED-PRINTABLE.
    [[nodiscard]] bool isQuotedPrintable() const
    {
        if (parameter("ENCODING") == "QUOTED-PRINTABLE")
            return true;
        for (const QByteArray &p : parameters) {
            if (p.trimmed().toUpper() == "QUOTED-PRINTABLE")
                return true;
        }
        return false;
    }
};

// Splits "item1.TEL;TYPE=CELL:value" at the first colon outside quotes.
std::optional<Property> parseLine(const QByteArray &line)
{
    // Colons inside double quotes, as in a quoted parameter value, do not end the head.
    bool quoted = false;
    qsizetype colon = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    // A line without a colon, or one that starts with it, has no name and is skipped by the
    // caller.
    if (colon <= 0)
        return std::nullopt;
    Property property;
    QList<QByteArray> head = line.left(colon).split(';');
    QByteArray name = head.takeFirst().trimmed().toUpper();
    // The last dot marks the group, so "item1.TEL" becomes TEL.
    const qsizetype dot = name.lastIndexOf('.');
    property.name = dot >= 0 ? name.mid(dot + 1) : name;
    property.parameters = head;
    property.value = line.mid(colon + 1);
    return property;
}

// Joins folded lines (a line starting with a space or tab continues the one before) and the soft line
// breaks of quoted-printable values (a line ending in '=').
QList<QByteArray> logicalLines(const QByteArray &text)
{
    // CRLF and LF line ends are both handled by splitting at LF and then dropping a trailing CR.
    QList<QByteArray> physical = text.split('\n');
    for (QByteArray &line : physical) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    QList<QByteArray> lines;
    for (qsizetype i = 0; i < physical.size(); ++i) {
        const QByteArray &line = physical[i];
        // The single folding space or tab is removed before joining. A continuation line that
        // comes before any kept line is kept as a line of its own.
        if ((line.startsWith(' ') || line.startsWith('\t')) && !lines.isEmpty()) {
            lines.last() += line.mid(1);
            continue;
        }
        lines << line;
        // A quoted-printable value continues on the next physical line after a trailing '='.
        while (lines.last().endsWith('=') && i + 1 < physical.size()
            && lines.last().toUpper().contains("QUOTED-PRINTABLE")) {
            // The test looks at the whole logical line, so only quoted-printable properties are
            // joined this way. The trailing '=' is removed before the next physical line is
            // appended.
            lines.last().chop(1);
            lines.last() += physical[++i];
        }
    }
    return lines;
}

QByteArray decodeQuotedPrintable(const QByteArray &value)
{
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // "=3D" becomes the byte 0x3D and skips its two hex digits. An '=' not followed by two hex
        // digits is copied as it is.
        if (value[i] == '=' && i + 2 < value.size()) {
            bool ok = false;
            const int byte = value.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += char(byte);
                i += 2;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

QString decodeText(const Property &property)
{
    const QByteArray bytes
        = property.isQuotedPrintable() ? decodeQuotedPrintable(property.value) : property.value;
    const QByteArray charset = property.parameter("CHARSET");
    // A named charset other than UTF-8 is used when Qt knows it. An unknown name falls through to
    // the UTF-8 path below.
    if (!charset.isEmpty() && charset != "UTF-8") {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    // Bytes that are not valid UTF-8 are read as Latin-1 instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Old exports sometimes carry Latin-1 bytes without saying so.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// Splits a structured value at unescaped ';' and removes the escapes of each component.
QStringList components(const QString &value)
{
    // Starts with one empty part, so an empty value gives one empty component and "a;;b" gives
    // three.
    QStringList parts { QString() };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // "\n" and "\N" become a newline. Any other escaped character, such as "\;" or "\,", is
        // kept without its backslash. A lone trailing backslash is kept as is.
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            parts.last()
                += (next == QLatin1Char('n') || next == QLatin1Char('N')) ? QChar(QLatin1Char('\n')) : next;
        } else if (c == QLatin1Char(';')) {
            parts << QString();
        } else {
            parts.last() += c;
        }
    }
    return parts;
}

} // namespace

QList<AddressBookPerson> VCardReader::read(const QByteArray &text)
{
    QList<AddressBookPerson> people;
    // Properties outside a BEGIN/END pair are ignored. A new BEGIN clears whatever an unfinished
    // card had gathered.
    bool inCard = false;
    QString formattedName;
    QStringList nameParts;
    QStringList phones;
    for (const QByteArray &line : logicalLines(text)) {
        const std::optional<Property> property = parseLine(line);
        if (!property)
            continue;
        const QByteArray upperValue = property->value.trimmed().toUpper();
        if (property->name == "BEGIN" && upperValue == "VCARD") {
            inCard = true;
            formattedName.clear();
            nameParts.clear();
            phones.clear();
        } else if (property->name == "END" && upperValue == "VCARD" && inCard) {
            inCard = false;
            AddressBookPerson person;
            // N lists the family name first and the given name second, so "N:Dahl;Bjørn;;;" gives
            // first name Bjørn and last name Dahl. FN is used only when both are blank, and then
            // it fills only the first name.
            const QString family = nameParts.value(0).trimmed();
            const QString given = nameParts.value(1).trimmed();
            if (!family.isEmpty() || !given.isEmpty()) {
                person.firstName = given;
                person.lastName = family;
            } else {
                person.firstName = formattedName.trimmed();
            }
            person.phoneNumbers = phones;
            people << person;
        } else if (!inCard) {
            continue;
        } else if (property->name == "N") {
            nameParts = components(decodeText(*property));
        } else if (property->name == "FN") {
            // Rejoining with ';' keeps FN as one string while still removing its escapes.
            formattedName = components(decodeText(*property)).join(QLatin1Char(';'));
        } else if (property->name == "TEL") {
            QString number = decodeText(*property).trimmed();
            // A URI value such as "tel:+4712345678" loses its prefix. Numbers that end up empty
            // are dropped.
            if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                number = number.mid(4);
            if (!number.isEmpty())
                phones << number;
        }
    }
    return people;
}

} // namespace vk
