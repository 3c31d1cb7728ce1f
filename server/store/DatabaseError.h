// A failure of the store itself, not of the input: the operation is rolled back and answered as 500.
#pragma once

#include <stdexcept>
#include <string>

namespace vk::server {

class DatabaseError final : public std::runtime_error
{
public:
    explicit DatabaseError(const std::string &what)
        : std::runtime_error(what)
    {
    }
};

} // namespace vk::server
