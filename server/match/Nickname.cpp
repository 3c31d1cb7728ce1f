// What a member's nickname may hold: it is shown to other members and written into their pushes' titles.
#include "server/match/Nickname.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace vk::server {

bool Nickname::carriesLink(std::string_view nickname)
{
    std::string lower(nickname);
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("://") != std::string::npos || lower.find("www.") != std::string::npos;
}

} // namespace vk::server
