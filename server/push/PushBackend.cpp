// The push backend the app's push client talks to: installations, badge, openings, notification long-poll.
#include "server/push/PushBackend.h"

#include "server/ServerConfig.h"
#include "server/common/Crypto.h"
#include "server/http/InputRules.h"
#include "server/http/RequestParams.h"
#include "server/store/PushStore.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cctype>

namespace vk::server {

namespace {

void reply(httplib::Response &response, const nlohmann::json &body, int status = 200)
{
    response.status = status;
    response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
        "application/json; charset=utf-8");
}

void refuse(httplib::Response &response, const std::string &reason, int status = 400)
{
    reply(response, { { "error", reason } }, status);
}

nlohmann::json describe(const Installation &installation)
{
    return { { "installationId", installation.id }, { "deviceToken", installation.deviceToken },
        { "deviceType", installation.deviceType }, { "badge", installation.badge } };
}

std::optional<nlohmann::json> objectBody(const httplib::Request &request, httplib::Response &response)
{
    auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object()) {
        refuse(response, "the body must be a JSON object");
        return std::nullopt;
    }
    return body;
}

bool isHex(const std::string &text)
{
    if (text.empty() || text.size() > 512)
        return false;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// Reads an optional field of the given JSON type; false after refusing when it has another type.
template<class T>
bool optionalField(
    const nlohmann::json &body, const char *key, std::optional<T> &value, httplib::Response &response)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return true;
    if constexpr (std::is_same_v<T, int>) {
        if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 1'000'000) {
            refuse(response, std::string(key) + " must be a whole number from 0");
            return false;
        }
    } else if (!it->is_string()) {
        refuse(response, std::string(key) + " must be a text");
        return false;
    }
    value = it->get<T>();
    return true;
}

} // namespace

PushBackend::PushBackend(const ServerConfig &config, PushStore &push)
    : m_config(config)
    , m_push(push)
{
}

void PushBackend::registerOn(httplib::Server &server)
{
    server.set_payload_max_length(64 * 1024);
    using Answer = void (PushBackend::*)(const httplib::Request &, httplib::Response &);
    enum class Method { Get, Post, Put };
    struct Endpoint
    {
        Method method;
        const char *pattern;
        Answer answer;
        bool needsKeys;
    };
    static constexpr Endpoint endpoints[] = {
        { Method::Post, "/push/installations", &PushBackend::registerInstallation, true },
        { Method::Get, "/push/installations/([^/]+)", &PushBackend::showInstallation, true },
        { Method::Put, "/push/installations/([^/]+)", &PushBackend::updateInstallation, true },
        { Method::Get, "/push/installations/([^/]+)/notifications", &PushBackend::pollNotifications, true },
        { Method::Post, "/push/events/opened", &PushBackend::recordOpening, true },
        { Method::Post, "/analytics/events", &PushBackend::recordAnalytics, false },
    };
    for (const Endpoint &endpoint : endpoints) {
        auto handler = [this, endpoint](const httplib::Request &request, httplib::Response &response) {
            if (!endpoint.needsKeys || authorised(request, response))
                (this->*endpoint.answer)(request, response);
        };
        switch (endpoint.method) {
        case Method::Get:
            server.Get(endpoint.pattern, handler);
            break;
        case Method::Post:
            server.Post(endpoint.pattern, handler);
            break;
        case Method::Put:
            server.Put(endpoint.pattern, handler);
            break;
        }
    }
    server.set_error_handler([](const httplib::Request &, httplib::Response &response) {
        if (response.body.empty())
            refuse(response, response.status == 413 ? "request too large" : "not found", response.status);
    });
}

bool PushBackend::authorised(const httplib::Request &request, httplib::Response &response) const
{
    const bool ok = Crypto::equalInConstantTime(
                        request.get_header_value("X-Push-Application-Id"), m_config.pushApplicationId())
        && Crypto::equalInConstantTime(
            request.get_header_value("X-Push-Client-Key"), m_config.pushClientKey());
    if (!ok)
        refuse(response, "unauthorized", 401);
    return ok;
}

void PushBackend::registerInstallation(const httplib::Request &request, httplib::Response &response)
{
    const auto body = objectBody(request, response);
    if (!body)
        return;
    std::optional<std::string> installationId;
    std::optional<std::string> deviceToken;
    std::optional<std::string> deviceType;
    std::optional<int> badge;
    if (!optionalField(*body, "installationId", installationId, response)
        || !optionalField(*body, "deviceToken", deviceToken, response)
        || !optionalField(*body, "deviceType", deviceType, response)
        || !optionalField(*body, "badge", badge, response))
        return;
    if (!deviceToken || !isHex(*deviceToken))
        return refuse(response, "deviceToken must be hexadecimal");
    if (deviceType && deviceType->size() > 32)
        return refuse(response, "deviceType is too long");
    if (installationId && m_push.find(*installationId)) {
        const auto updated = m_push.update(*installationId, deviceToken, deviceType, badge);
        return reply(response, describe(*updated));
    }
    // The client makes its installation id on its first run and keeps it; it is taken as it is, so the
    // id the app registers with the match service is the one notifications are queued under.
    if (installationId && !Crypto::isUuid(*installationId))
        return refuse(response, "installationId must be a UUID");
    reply(response,
        describe(m_push.create(
            *deviceToken, deviceType.value_or("desktop"), badge.value_or(0), installationId.value_or(""))),
        201);
}

void PushBackend::showInstallation(const httplib::Request &request, httplib::Response &response)
{
    const auto installation = m_push.find(request.matches[1]);
    if (!installation)
        return refuse(response, "unknown installation", 404);
    reply(response, describe(*installation));
}

void PushBackend::updateInstallation(const httplib::Request &request, httplib::Response &response)
{
    const auto body = objectBody(request, response);
    if (!body)
        return;
    std::optional<std::string> deviceToken;
    std::optional<std::string> deviceType;
    std::optional<int> badge;
    if (!optionalField(*body, "deviceToken", deviceToken, response)
        || !optionalField(*body, "deviceType", deviceType, response)
        || !optionalField(*body, "badge", badge, response))
        return;
    if (deviceToken && !isHex(*deviceToken))
        return refuse(response, "deviceToken must be hexadecimal");
    if (deviceType && deviceType->size() > 32)
        return refuse(response, "deviceType is too long");
    const auto updated = m_push.update(request.matches[1], deviceToken, deviceType, badge);
    if (!updated)
        return refuse(response, "unknown installation", 404);
    reply(response, describe(*updated));
}

void PushBackend::pollNotifications(const httplib::Request &request, httplib::Response &response)
{
    const std::string id = request.matches[1];
    if (!m_push.find(id))
        return refuse(response, "unknown installation", 404);
    // Not 404: the client would register the same installation again and poll again at once; refused, it
    // waits longer each time.
    if (m_push.isBarred(id))
        return refuse(response, "the installation's member is suspended", 403);
    const auto query = RequestParams::fromQuery(request.target);
    const auto waitText = query ? query->value("wait") : std::nullopt;
    const auto wait = waitText ? InputRules::integer(*waitText) : std::optional<int>(0);
    if (!wait || *wait < 0 || *wait > maxWaitSeconds)
        return refuse(response, "wait must be a whole number of seconds from 0 to 30");
    // after: the last notification the client has; without it a notification is gone once handed out.
    const auto afterText = query ? query->value("after") : std::nullopt;
    const auto after = !afterText ? std::nullopt
        : *afterText == "0"       ? std::optional<std::int64_t>(0)
                                  : InputRules::id(*afterText);
    if (afterText && !after)
        return refuse(response, "after must be the id of a notification, or 0");
    auto list = nlohmann::json::array();
    for (const auto &notification : m_push.take(id, std::chrono::seconds(*wait), after)) {
        auto payload = nlohmann::json::parse(notification.payload, nullptr, false);
        list.push_back({ { "id", std::to_string(notification.id) }, { "title", notification.title },
            { "alert", notification.alert }, { "badge", notification.badge },
            { "payload", payload.is_object() ? payload : nlohmann::json::object() } });
    }
    reply(response, { { "notifications", list } });
}

void PushBackend::recordOpening(const httplib::Request &request, httplib::Response &response)
{
    const auto body = objectBody(request, response);
    if (!body)
        return;
    std::optional<std::string> installationId;
    if (!optionalField(*body, "installationId", installationId, response))
        return;
    if (!installationId || !m_push.find(*installationId))
        return refuse(response, "unknown installation", 404);
    const auto payload = body->value("payload", nlohmann::json::object());
    m_push.recordOpening(
        *installationId, payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    reply(response, nlohmann::json::object());
}

void PushBackend::recordAnalytics(const httplib::Request &request, httplib::Response &response)
{
    if (m_config.analyticsKey().empty()
        || !Crypto::equalInConstantTime(request.get_header_value("X-Analytics-Key"), m_config.analyticsKey()))
        return refuse(response, "unauthorized", 401);
    const auto body = objectBody(request, response);
    if (!body)
        return;
    const auto events = body->find("events");
    if (events == body->end() || !events->is_array())
        return refuse(response, "events must be a list");
    for (const auto &event : *events) {
        if (!event.is_object() || !event.contains("event") || !event["event"].is_string())
            return refuse(response, "every event needs a text \"event\"");
    }
    std::vector<std::pair<std::string, std::string>> records;
    for (const auto &event : *events) {
        const auto time = event.value("time", nlohmann::json());
        records.emplace_back(
            time.is_string() ? time.get<std::string>() : time.dump(), event["event"].get<std::string>());
    }
    m_push.recordAnalyticsEvents(records);
    reply(response, { { "stored", events->size() } });
}

} // namespace vk::server
