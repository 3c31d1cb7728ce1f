// Reads the values an endpoint needs and, when one is missing or malformed, answers with a clear refusal.
#include "server/http/ParamReader.h"

#include "server/common/Encoding.h"
#include "server/http/HttpReply.h"
#include "server/http/InputRules.h"
#include "server/store/MemberStore.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace vk::server {

namespace {

struct LengthLimit
{
    std::string_view key;
    std::size_t maxCharacters;
    const char *refusal;
};

// The longest text each parameter may hold, chosen for its meaning; any other parameter gets the default.
// A chat message arrives escaped (up to twelve characters for one emoji): its limit here is that of the
// escaped form, the chat endpoint checks the message itself.
constexpr LengthLimit lengthLimits[] = {
    { "displayname", 100, "Kallenavnet kan ha høyst 100 tegn" },
    { "infotext", 4000, "Om meg-teksten kan ha høyst 4000 tegn" },
    { "message", 48000, "Meldingen kan ha høyst 4000 tegn" },
    { "sms_message", 160, "SMS-teksten kan ha høyst 160 tegn" },
    { "title", 200, "Tittelen kan ha høyst 200 tegn" },
    { "msg", 1000, "Push-meldingen kan ha høyst 1000 tegn" },
    { "school", 200, "Skolenavnet kan ha høyst 200 tegn" },
    { "email", 254, "E-postadressen kan ha høyst 254 tegn" },
    { "password", 1024, "Passordet kan ha høyst 1024 tegn" },
    { "numbers", 200000, "Listen over telefonnumre er for lang" },
    { "recruitment_ok_ids", 100000, "Listen over id-er er for lang" },
};
constexpr std::size_t defaultMaxCharacters = 1000;
constexpr const char *controlRefusal = " kan ikke ha kontrolltegn (bare linjeskift og tabulator)";

} // namespace

ParamReader::ParamReader(const RequestParams &params, HttpResponse &response)
    : m_params(params)
    , m_response(response)
{
}

std::optional<std::string> ParamReader::text(const char *key)
{
    auto value = m_params.value(key);
    if (!value) {
        HttpReply::refuse(m_response, std::string(key) + " mangler");
        return value;
    }
    if (const char *refusal = lengthRefusal(key, *value)) {
        HttpReply::refuse(m_response, refusal);
        return std::nullopt;
    }
    // A password is only compared, never shown: it is taken as it was typed.
    if (std::string_view(key) != "password" && InputRules::hasControlCharacters(*value)) {
        HttpReply::refuse(m_response, std::string(key) + controlRefusal);
        return std::nullopt;
    }
    return value;
}

const char *ParamReader::lengthRefusal(std::string_view key, std::string_view value)
{
    const auto limit = std::find_if(std::begin(lengthLimits), std::end(lengthLimits),
        [key](const LengthLimit &limit) { return limit.key == key; });
    const auto maximum = limit == std::end(lengthLimits) ? defaultMaxCharacters : limit->maxCharacters;
    // Bytes first: a value that short cannot have too many characters.
    if (value.size() <= maximum || Encoding::characterCount(value) <= maximum)
        return nullptr;
    return tooLong(key);
}

const char *ParamReader::tooLong(std::string_view key)
{
    const auto limit = std::find_if(std::begin(lengthLimits), std::end(lengthLimits),
        [key](const LengthLimit &limit) { return limit.key == key; });
    return limit == std::end(lengthLimits) ? "En av verdiene er for lang" : limit->refusal;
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
