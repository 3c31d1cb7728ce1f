// What a member's nickname may hold: it is shown to other members and written into their pushes' titles.
#pragma once

#include <string_view>

namespace vk::server {

class Nickname final
{
public:
    static constexpr const char *linkRefusal = "kallenavnet kan ikke inneholde en lenke";

    // Whether the nickname holds something a phone shows as a link: "://" or "www.", in any letter case.
    [[nodiscard]] static bool carriesLink(std::string_view nickname);
};

} // namespace vk::server
