// Norwegian mobile numbers: normalising what a member or an address book holds, and the tests on the result.
#pragma once

#include "app/model/Records.h"

#include <QList>
#include <QString>

namespace vk {

class PhoneNumbers final
{
public:
    // The digits of `text` after a leading country code ("+47" or "0047") is removed. A country code
    // elsewhere in the number is part of it (92004712 stays whole), and "+ 47" with a space keeps its 47.
    [[nodiscard]] static QString normalise(const QString &text);
    // At least five digits, the first 4 or 9.
    [[nodiscard]] static bool isMobile(const QString &digits);
    // A mobile number of exactly eight digits.
    [[nodiscard]] static bool isValidMobile(const QString &digits);
    // The contacts' numbers in list order, comma-separated without spaces ("+" as "00", digits only).
    [[nodiscard]] static QString numberList(const QList<Person> &people);
};

} // namespace vk
