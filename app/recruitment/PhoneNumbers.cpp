// Norwegian mobile numbers.
#include "app/recruitment/PhoneNumbers.h"

#include <QStringList>

namespace vk {

namespace {

// Keeps only the ASCII digits 0 to 9, in their order. Everything else is dropped, so "+47 (912)"
// gives "47912", and a text without digits gives an empty string.
QString digitsOnly(const QString &text)
{
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    return digits;
}

} // namespace

QString PhoneNumbers::normalise(const QString &text)
{
    // Spaces and brackets before the code do not hide it: "(+47) 912 34 567" is a Norwegian number.
    qsizetype start = 0;
    while (start < text.size() && text[start] != u'+' && !text[start].isDigit())
        ++start;
    const QString trimmed = text.mid(start);
    // The country code counts only at the very start of the trimmed text. "(+47) 912 34 567"
    // starts from index 1 as "+47) 912 34 567", loses its first three characters and leaves the
    // digits "91234567".
    for (const QLatin1StringView code : { QLatin1StringView("+47"), QLatin1StringView("0047") })
        if (trimmed.startsWith(code))
            return digitsOnly(trimmed.mid(code.size()));
    return digitsOnly(trimmed);
}

bool PhoneNumbers::isMobile(const QString &digits)
{
    // The length test comes first, so front() is never reached on an empty string.
    return digits.size() >= 5 && (digits.front() == u'4' || digits.front() == u'9');
}

bool PhoneNumbers::isValidMobile(const QString &digits)
{
    return digits.size() == 8 && isMobile(digits);
}

QString PhoneNumbers::numberList(const QList<Person> &people)
{
    QStringList numbers;
    numbers.reserve(people.size());
    for (const Person &person : people) {
        QString number = person.phoneNo;
        // The replacement changes only the local copy, not the person. This does not go through
        // normalise, so "+47 912" becomes "0047912" with its country code kept. An empty list
        // gives an empty string.
        numbers.append(digitsOnly(number.replace(u'+', QStringLiteral("00"))));
    }
    return numbers.join(u',');
}

} // namespace vk
