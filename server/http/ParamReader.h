// Reads the values an endpoint needs and, when one is missing or malformed, answers with a clear refusal.
#pragma once

#include "server/http/RequestParams.h"
#include "server/store/Member.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vk::server {

struct HttpResponse;
class MemberStore;

class ParamReader final
{
public:
    ParamReader(const RequestParams &params, HttpResponse &response);

    // Each gives none after answering with a refusal; the handler then returns without changing anything.
    [[nodiscard]] std::optional<std::string> text(const char *key);
    [[nodiscard]] std::optional<std::int64_t> id(const char *key);
    [[nodiscard]] std::optional<int> integer(const char *key);
    [[nodiscard]] std::optional<double> number(const char *key, double minimum, double maximum);
    [[nodiscard]] std::optional<Member> member(const char *key, MemberStore &members);

    // The refusal for a value longer than its parameter allows (every text has a limit), or null.
    [[nodiscard]] static const char *lengthRefusal(std::string_view key, std::string_view value);
    // The refusal for a too long value of the parameter.
    [[nodiscard]] static const char *tooLong(std::string_view key);

private:
    const RequestParams &m_params;
    HttpResponse &m_response;
};

} // namespace vk::server
