// Plain records of the push backend: a device installation and a notification queued for it.
#pragma once

#include <cstdint>
#include <string>

namespace vk::server {

struct Installation
{
    std::string id;
    std::string deviceToken;
    std::string deviceType;
    int badge = 0;
};

struct PushNotification
{
    std::int64_t id = 0;
    std::string title;
    std::string alert;
    int badge = 0;
    std::string payload; // a JSON object as text
};

} // namespace vk::server
