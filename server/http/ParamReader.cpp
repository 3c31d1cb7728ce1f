// Reads the values an endpoint needs and, when one is missing or malformed, answers with a clear refusal.
#include "server/http/ParamReader.h"

#include "server/http/HttpReply.h"
#include "server/http/InputRules.h"
#include "server/store/MemberStore.h"

namespace vk::server {

ParamReader::ParamReader(const RequestParams &params, httplib::Response &response)
    : m_params(params)
    , m_response(response)
{
}

std::optional<std::string> ParamReader::text(const char *key)
{
    auto value = m_params.value(key);
    if (!value)
        HttpReply::refuse(m_response, std::string(key) + " mangler");
    return value;
}

std::optional<std::int64_t> ParamReader::id(const char *key)
{
    const auto value = text(key);
    if (!value)
        return std::nullopt;
    const auto id = InputRules::id(*value);
    if (!id)
        HttpReply::refuse(m_response, std::string(key) + " er ikke en gyldig id");
    return id;
}

std::optional<int> ParamReader::integer(const char *key)
{
    const auto value = text(key);
    if (!value)
        return std::nullopt;
    const auto number = InputRules::integer(*value);
    if (!number)
        HttpReply::refuse(m_response, std::string(key) + " er ikke et heltall");
    return number;
}

std::optional<double> ParamReader::number(const char *key, double minimum, double maximum)
{
    const auto value = text(key);
    if (!value)
        return std::nullopt;
    const auto number = InputRules::number(*value, minimum, maximum);
    if (!number)
        HttpReply::refuse(m_response, std::string(key) + " er ikke et tall i gyldig område");
    return number;
}

std::optional<Member> ParamReader::member(const char *key, MemberStore &members)
{
    const auto memberId = id(key);
    if (!memberId)
        return std::nullopt;
    auto member = members.find(*memberId);
    if (!member)
        HttpReply::refuse(m_response, "ukjent bruker (" + std::string(key) + ")", 404);
    return member;
}

} // namespace vk::server
