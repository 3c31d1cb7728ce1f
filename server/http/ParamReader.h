// Reads the values an endpoint needs and, when one is missing or malformed, answers with a clear refusal.
#pragma once

#include "server/http/RequestParams.h"
#include "server/store/Member.h"

#include <cstdint>
#include <optional>
#include <string>

namespace httplib {
struct Response;
}

namespace vk::server {

class MemberStore;

class ParamReader final
{
public:
    ParamReader(const RequestParams &params, httplib::Response &response);

    // Each gives none after answering with a refusal; the handler then returns without changing anything.
    [[nodiscard]] std::optional<std::string> text(const char *key);
    [[nodiscard]] std::optional<std::int64_t> id(const char *key);
    [[nodiscard]] std::optional<int> integer(const char *key);
    [[nodiscard]] std::optional<double> number(const char *key, double minimum, double maximum);
    [[nodiscard]] std::optional<Member> member(const char *key, MemberStore &members);

private:
    const RequestParams &m_params;
    httplib::Response &m_response;
};

} // namespace vk::server
