// A chat partner's profile as the match service answers it: the first entry of "userInfo".
#pragma once

#include "app/model/Records.h"

#include <QString>
#include <optional>

namespace vk {

class MatchProfileAnswer final
{
public:
    // None for an answer too short to hold a profile; otherwise the profile, whose fields stay empty where
    // the answer has none.
    [[nodiscard]] static std::optional<SearchMatch> read(const QString &body);
};

} // namespace vk
