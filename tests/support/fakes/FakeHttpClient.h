// Test HttpClient: records every request and lets the test answer it, fail it, or leave it pending.
#pragma once

#include "platform/net/HttpClient.h"

#include <QList>
#include <QString>
#include <deque>
#include <map>
#include <optional>

namespace vk {

struct RecordedRequest
{
    enum class State { Pending, Answered, Failed, Cancelled };

    RequestId id = 0;
    HttpRequest request;
    bool synchronous = false;
    State state = State::Pending;

    [[nodiscard]] QString path() const { return request.url.path(); }
    // A query value, its percent-encoding undone as ISO-8859-1 bytes (the way the app encodes them).
    [[nodiscard]] std::optional<QString> queryValue(const QString &key) const;
    [[nodiscard]] std::optional<QString> field(const QString &name) const;
    [[nodiscard]] bool isPending() const { return state == State::Pending; }
};

class FakeHttpClient final : public HttpClient
{
public:
    RequestId start(HttpRequest request, SuccessHandler onSuccess, FailureHandler onFailure) override;
    // Answered at once from respondTo / failNext for its path; with nothing registered it fails as timed out.
    void startSynchronous(HttpRequest request, SuccessHandler onSuccess, FailureHandler onFailure) override;
    void cancel(RequestId id) override;

    // Every request in the order it was started.
    [[nodiscard]] QList<RecordedRequest> requests() const;
    [[nodiscard]] QList<RecordedRequest> requestsTo(const QString &path) const;
    [[nodiscard]] QList<RecordedRequest> pendingRequests() const;
    // The oldest pending request to `path` (e.g. "/php/tarvik_login.php").
    [[nodiscard]] std::optional<RecordedRequest> pending(const QString &path) const;
    [[nodiscard]] std::optional<RecordedRequest> last() const;

    // Runs the success handler of a pending request; false when it is not pending.
    bool answer(
        RequestId id, const QByteArray &body, int status = 200, const QByteArray &contentType = "text/html");
    bool answer(const QString &path, const QByteArray &body, int status = 200,
        const QByteArray &contentType = "text/html");
    // Runs the success handler with a whole response (headers included).
    bool answer(RequestId id, const HttpResponse &response);
    // Runs the failure handler of a pending request.
    bool fail(RequestId id, HttpError::Kind kind = HttpError::Kind::Refused);
    bool fail(const QString &path, HttpError::Kind kind = HttpError::Kind::Refused);

    // Answers for the next synchronous request to `path`, used once each, in the order registered.
    void respondTo(const QString &path, const QByteArray &body, int status = 200,
        const QByteArray &contentType = "text/html");
    void failNext(const QString &path, HttpError::Kind kind = HttpError::Kind::TimedOut);
    // Answers every request to `path` as soon as it starts, asynchronous ones too: a service without that
    // endpoint.
    void answerEvery(const QString &path, const QByteArray &body, int status);

    // Forgets every recorded request (pending ones are dropped without a handler).
    void clear();

private:
    struct Entry
    {
        RecordedRequest record;
        SuccessHandler onSuccess;
        FailureHandler onFailure;
    };
    struct Canned
    {
        std::optional<HttpResponse> response;
        HttpError::Kind failure = HttpError::Kind::TimedOut;
    };

    Entry *find(RequestId id);
    void finish(Entry &entry, const std::optional<HttpResponse> &response, HttpError::Kind failure);

    std::deque<Entry> m_entries;
    std::map<QString, std::deque<Canned>> m_canned;
    std::map<QString, HttpResponse> m_standing;
    RequestId m_nextId = 0;
};

} // namespace vk
