// The match service's answer about a member's recruits: the new ones, all of them, and the total.
#pragma once

#include "app/model/Records.h"

#include <QByteArray>
#include <QList>

namespace vk {

struct RecruitmentsAnswer
{
    QList<Person> recruits; // "data": recruited since the member was last told
    QList<Person> allRecruits; // "data_all": every recruit, for the history
    int total = 0; // "recruitments_total_count"

    // Reads an answer; anything that is not there, or not JSON, reads as empty lists and 0.
    [[nodiscard]] static RecruitmentsAnswer read(const QByteArray &body);
};

} // namespace vk
