// Plain records of recruitment: a recruit who joined, and an invitation SMS waiting in the outbox.
#pragma once

#include <cstdint>
#include <string>

namespace vk::server {

struct Recruit
{
    std::int64_t id = 0;
    std::string firstName;
    std::string lastName;
    bool shown = false;
};

struct OutgoingSms
{
    std::string senderPhone;
    std::string recipient;
    std::string message;
};

} // namespace vk::server
