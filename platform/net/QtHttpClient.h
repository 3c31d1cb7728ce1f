// The product's HTTP client on QNetworkAccessManager: no compression, inactivity time-outs, shared cookies.
#pragma once

#include "platform/net/HttpClient.h"

#include <QNetworkAccessManager>
#include <deque>
#include <map>
#include <memory>

class QNetworkCookieJar;
class QNetworkReply;
class QTimer;

namespace vk {

class RunLoop;

class QtHttpClient final : public HttpClient
{
public:
    // The cookie jar (the shared cookie store's) stays owned by the caller and must outlive the client.
    explicit QtHttpClient(RunLoop &loop, QNetworkCookieJar *sharedJar = nullptr);
    ~QtHttpClient() override;

    RequestId start(HttpRequest request, SuccessHandler onSuccess, FailureHandler onFailure) override;
    void startSynchronous(HttpRequest request, SuccessHandler onSuccess, FailureHandler onFailure) override;
    void cancel(RequestId id) override;

    [[nodiscard]] QNetworkAccessManager &manager() { return m_manager; }

private:
    struct Pending;

    RequestId send(HttpRequest request, SuccessHandler onSuccess, FailureHandler onFailure, bool synchronous);
    void finish(RequestId id);
    void deliverDeferred();

    RunLoop &m_loop;
    QNetworkAccessManager m_manager;
    std::map<RequestId, std::unique_ptr<Pending>> m_pending;
    // Answers to asynchronous requests that arrive while a synchronous one holds the main thread wait here.
    std::deque<std::function<void()>> m_deferred;
    RequestId m_nextId = 0;
    int m_synchronousDepth = 0;
};

} // namespace vk
