// Reads people (names and phone numbers) out of vCard 2.1, 3.0 and 4.0 text.
#pragma once

#include "platform/devices/AddressBook.h"

#include <QByteArray>

namespace vk {

class VCardReader final
{
public:
    // Every card in the text, in order. Handles folded lines, quoted-printable values with soft line
    // breaks, CHARSET parameters, property groups ("item1.TEL"), escaped text and "tel:" URIs.
    [[nodiscard]] static QList<AddressBookPerson> read(const QByteArray &text);
};

} // namespace vk
