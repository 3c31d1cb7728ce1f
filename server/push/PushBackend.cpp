// The push backend the app's push client talks to: installations, badge, openings, notification long-poll.
#include "server/push/PushBackend.h"

#include "server/ServerConfig.h"
#include "server/common/Crypto.h"
#include "server/http/HttpRouter.h"
#include "server/http/InputRules.h"
#include "server/http/ParkedReply.h"
#include "server/http/RequestParams.h"
#include "server/store/PushStore.h"

#include <nlohmann/json.hpp>

#include <cctype>

namespace vk::server {

namespace {

// Compact JSON; invalid UTF-8 in any string is replaced with U+FFFD instead of making dump throw.
void reply(HttpResponse &response, const nlohmann::json &body, int status = 200)
{
    response.status = status;
    response.setContent(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
        "application/json; charset=utf-8");
}

// Every refusal has the body {"error": reason} and status 400 unless another is given.
void refuse(HttpResponse &response, const std::string &reason, int status = 400)
{
    reply(response, { { "error", reason } }, status);
}

nlohmann::json describe(const Installation &installation)
{
    return { { "installationId", installation.id }, { "deviceToken", installation.deviceToken },
        { "deviceType", installation.deviceType }, { "badge", installation.badge } };
}

// Parsed without exceptions: malformed text becomes a discarded value, which, like an array or a
// number, fails is_object and is refused with 400.
std::optional<nlohmann::json> objectBody(const HttpRequest &request, HttpResponse &response)
{
    auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object()) {
        refuse(response, "the body must be a JSON object");
        return std::nullopt;
    }
    return body;
}

// Accepts 1 to 512 hexadecimal digits of either case; the cast keeps std::isxdigit defined for
// bytes above 127.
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
    const nlohmann::json &body, const char *key, std::optional<T> &value, HttpResponse &response)
{
    // A missing key and an explicit null both leave value untouched, so the caller sees the field
    // as not given.
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return true;
    if constexpr (std::is_same_v<T, int>) {
        // Only JSON integers from 0 to 1,000,000 pass: 3.5, -1 and "3" are all refused.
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
    // The store calls this listener with an installation id, and that installation's parked polls
    // are woken; with a shared store a watcher thread also looks for new notifications each
    // sharedStoreLookInterval.
    m_push.setQueuedListener([this](const std::string &installationId) { m_waiters.wake(installationId); });
    if (m_push.isShared())
        m_watcher = std::thread([this] { watchSharedStore(); });
}

PushBackend::~PushBackend()
{
    // The listener goes first, so no wake reaches m_waiters during teardown. m_stopped is set
    // under the mutex so the watcher's wait cannot miss it, and only then is the watcher joined.
    m_push.setQueuedListener(nullptr);
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_stopping.notify_all();
    if (m_watcher.joinable())
        m_watcher.join();
}

void PushBackend::watchSharedStore()
{
    // seen starts at the newest notification at this moment, so only later ones wake anyone.
    auto seen = m_push.newestNotification();
    std::unique_lock lock(m_mutex);
    // wait_for returns true once m_stopped is set, which ends the loop, and false on a timeout,
    // when a look follows. While no poll is parked the look is skipped and seen is left as it was,
    // so the next look covers the whole gap.
    while (!m_stopping.wait_for(lock, sharedStoreLookInterval, [this] { return m_stopped; })) {
        if (m_waiters.isEmpty())
            continue;
        // The mutex is released during the store calls, so the destructor can set m_stopped
        // without waiting out a slow look; it is taken again before the next wait.
        lock.unlock();
        try {
            // One look for all parked polls: which installations got anything since the last look.
            const auto newest = m_push.newestNotification();
            if (newest > seen) {
                for (const auto &installationId : m_push.notifiedAfter(seen))
                    m_waiters.wake(installationId);
                seen = newest;
            }
        } catch (const std::exception &) {
            // The store is away for a moment: the polls end on their own wait, and the next look tries again.
        }
        lock.lock();
    }
}

void PushBackend::registerOn(HttpRouter &router)
{
    // A body limit of 64 × 1024 bytes for this router's routes.
    router.setMaxBodyBytes(64 * 1024);
    using Answer = void (PushBackend::*)(const HttpRequest &, HttpResponse &);
    enum class Method { Get, Post, Put };
    struct Endpoint
    {
        Method method;
        const char *pattern;
        Answer answer;
        bool needsKeys;
    };
    // needsKeys makes the handler check the push application headers first; the analytics route
    // has its own key, checked in recordAnalytics.
    static constexpr Endpoint endpoints[] = {
        { Method::Post, "/push/installations", &PushBackend::registerInstallation, true },
        { Method::Get, "/push/installations/([^/]+)", &PushBackend::showInstallation, true },
        { Method::Put, "/push/installations/([^/]+)", &PushBackend::updateInstallation, true },
        { Method::Get, "/push/installations/([^/]+)/notifications", &PushBackend::pollNotifications, true },
        { Method::Post, "/push/events/opened", &PushBackend::recordOpening, true },
        { Method::Post, "/analytics/events", &PushBackend::recordAnalytics, false },
    };
    for (const Endpoint &endpoint : endpoints) {
        // endpoint is captured by value, so each handler keeps its own entry of the loop.
        auto handler = [this, endpoint](const HttpRequest &request, HttpResponse &response) {
            if (!endpoint.needsKeys || authorised(request, response))
                (this->*endpoint.answer)(request, response);
        };
        switch (endpoint.method) {
        case Method::Get:
            router.get(endpoint.pattern, handler);
            break;
        case Method::Post:
            router.post(endpoint.pattern, handler);
            break;
        case Method::Put:
            router.put(endpoint.pattern, handler);
            break;
        }
    }
    // Fills the body only when no handler wrote one: 413 becomes "request too large", any other
    // status "not found", and the status is kept.
    router.setErrorHandler([](const HttpRequest &, HttpResponse &response) {
        if (response.body.empty())
            refuse(response, response.status == 413 ? "request too large" : "not found", response.status);
    });
}

bool PushBackend::authorised(const HttpRequest &request, HttpResponse &response) const
{
    // Both headers must match the configured values; a missing or wrong one answers 401 and the
    // endpoint's own code never runs.
    const bool ok
        = Crypto::equalInConstantTime(request.header("X-Push-Application-Id"), m_config.pushApplicationId())
        && Crypto::equalInConstantTime(request.header("X-Push-Client-Key"), m_config.pushClientKey());
    if (!ok)
        refuse(response, "unauthorized", 401);
    return ok;
}

void PushBackend::registerInstallation(const HttpRequest &request, HttpResponse &response)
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
    // Unlike updateInstallation, a registration always needs a deviceToken.
    if (!deviceToken || !isHex(*deviceToken))
        return refuse(response, "deviceToken must be hexadecimal");
    if (deviceType && deviceType->size() > 32)
        return refuse(response, "deviceType is too long");
    // An id already stored is updated and answered with 200 whether or not it is a UUID; only a
    // new id must be one.
    if (installationId && m_push.find(*installationId)) {
        const auto updated = m_push.update(*installationId, deviceToken, deviceType, badge);
        return reply(response, describe(*updated));
    }
    // The client makes its installation id on its first run and keeps it; it is taken as it is, so the
    // id the app registers with the match service is the one notifications are queued under.
    if (installationId && !Crypto::isUuid(*installationId))
        return refuse(response, "installationId must be a UUID");
    // New installations default to type "desktop" and badge 0 and are answered with 201.
    reply(response,
        describe(m_push.create(
            *deviceToken, deviceType.value_or("desktop"), badge.value_or(0), installationId.value_or(""))),
        201);
}

void PushBackend::showInstallation(const HttpRequest &request, HttpResponse &response)
{
    // captures[1] is the first group of the route pattern, the installation id in the path.
    const auto installation = m_push.find(request.captures[1]);
    if (!installation)
        return refuse(response, "unknown installation", 404);
    reply(response, describe(*installation));
}

void PushBackend::updateInstallation(const HttpRequest &request, HttpResponse &response)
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
    // Fields left out are passed as none; an unknown installation is noticed only here, when
    // update returns none.
    const auto updated = m_push.update(request.captures[1], deviceToken, deviceType, badge);
    if (!updated)
        return refuse(response, "unknown installation", 404);
    reply(response, describe(*updated));
}

void PushBackend::pollNotifications(const HttpRequest &request, HttpResponse &response)
{
    const std::string id = request.captures[1];
    if (!m_push.find(id))
        return refuse(response, "unknown installation", 404);
    // Not 404: the client would register the same installation again and poll again at once; refused, it
    // waits longer each time.
    if (m_push.isBarred(id))
        return refuse(response, "the installation's member is suspended", 403);
    const auto query = RequestParams::fromQuery(request.target);
    const auto waitText = query ? query->value("wait") : std::nullopt;
    // No query or no wait parameter means 0, an answer now; otherwise wait must read as a whole
    // number from 0 to maxWaitSeconds.
    const auto wait = waitText ? InputRules::integer(*waitText) : std::optional<int>(0);
    if (!wait || *wait < 0 || *wait > maxWaitSeconds)
        return refuse(response, "wait must be a whole number of seconds from 0 to 30");
    // after: the last notification the client has; without it a notification is gone once handed out.
    const auto afterText = query ? query->value("after") : std::nullopt;
    // Without after it stays none. "0" is read apart from InputRules::id and gives 0; any other
    // value must read as an id, or the poll is refused.
    const auto after = !afterText ? std::nullopt
        : *afterText == "0"       ? std::optional<std::int64_t>(0)
                                  : InputRules::id(*afterText);
    if (afterText && !after)
        return refuse(response, "after must be the id of a notification, or 0");
    // A zero wait answers at once with whatever the store hands out.
    if (*wait == 0)
        return answerPoll(id, after, response);
    // Parked in the event loop until a notification for the installation is queued or the wait is over.
    const auto parked = response.park(std::chrono::seconds(*wait),
        [this, id, after](HttpResponse &later) { answerPoll(id, after, later); });
    // Added before hasPending is asked: a notification queued after this line wakes the poll
    // through the waiters, and one queued before it is found by hasPending, so none falls between.
    m_waiters.add(id, parked);
    // One queued before the poll was in the list woke nobody.
    if (m_push.hasPending(id, after.value_or(0)))
        parked->wake();
}

void PushBackend::answerPoll(
    const std::string &installationId, std::optional<std::int64_t> after, HttpResponse &response)
{
    auto list = nlohmann::json::array();
    // take is asked not to wait. Each id goes out as a decimal text, and a payload that does not
    // parse as a JSON object goes out as {}.
    for (const auto &notification : m_push.take(installationId, std::chrono::milliseconds(0), after)) {
        auto payload = nlohmann::json::parse(notification.payload, nullptr, false);
        list.push_back({ { "id", std::to_string(notification.id) }, { "title", notification.title },
            { "alert", notification.alert }, { "badge", notification.badge },
            { "payload", payload.is_object() ? payload : nlohmann::json::object() } });
    }
    reply(response, { { "notifications", list } });
}

void PushBackend::recordOpening(const HttpRequest &request, HttpResponse &response)
{
    const auto body = objectBody(request, response);
    if (!body)
        return;
    std::optional<std::string> installationId;
    if (!optionalField(*body, "installationId", installationId, response))
        return;
    // installationId is read as optional but is required here: absent or unknown answers 404.
    if (!installationId || !m_push.find(*installationId))
        return refuse(response, "unknown installation", 404);
    // The payload defaults to {} and is stored as compact JSON text, whatever JSON type it has.
    const auto payload = body->value("payload", nlohmann::json::object());
    m_push.recordOpening(
        *installationId, payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    reply(response, nlohmann::json::object());
}

void PushBackend::recordAnalytics(const HttpRequest &request, HttpResponse &response)
{
    // With no analytics key configured, every call is refused.
    if (m_config.analyticsKey().empty()
        || !Crypto::equalInConstantTime(request.header("X-Analytics-Key"), m_config.analyticsKey()))
        return refuse(response, "unauthorized", 401);
    const auto body = objectBody(request, response);
    if (!body)
        return;
    const auto events = body->find("events");
    if (events == body->end() || !events->is_array())
        return refuse(response, "events must be a list");
    // Every event is checked before any is stored, so one bad event refuses the whole batch.
    for (const auto &event : *events) {
        if (!event.is_object() || !event.contains("event") || !event["event"].is_string())
            return refuse(response, "every event needs a text \"event\"");
    }
    std::vector<std::pair<std::string, std::string>> records;
    for (const auto &event : *events) {
        // A text time is kept as it is and any other time is stored as its JSON text, so a missing
        // time is stored as "null" and a number as its digits.
        const auto time = event.value("time", nlohmann::json());
        records.emplace_back(
            time.is_string() ? time.get<std::string>() : time.dump(), event["event"].get<std::string>());
    }
    m_push.recordAnalyticsEvents(records);
    reply(response, { { "stored", events->size() } });
}

} // namespace vk::server
