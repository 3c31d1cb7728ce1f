// The app's HTTP client: asynchronous and synchronous requests with success and failure handlers.
#pragma once

#include "platform/net/HttpError.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <functional>

namespace vk {

using RequestId = quint64;

class HttpClient
{
public:
    using SuccessHandler = std::function<void(const HttpResponse &)>;
    using FailureHandler = std::function<void(const HttpError &)>;

    virtual ~HttpClient() = default;

    // Sends the request; exactly one handler runs later on the main thread. Success means a complete
    // HTTP answer arrived, whatever its status; failure that none did (refused, reset, timed out, cancelled).
    virtual RequestId start(HttpRequest request, SuccessHandler onSuccess, FailureHandler onFailure) = 0;
    // Sends the request and returns only after its handler has run; user input and the app's timers
    // wait meanwhile, as a phone's blocked main thread would.
    virtual void startSynchronous(HttpRequest request, SuccessHandler onSuccess, FailureHandler onFailure)
        = 0;
    // Stops a request still under way; its failure handler runs with the kind Cancelled.
    virtual void cancel(RequestId id) = 0;
};

} // namespace vk
