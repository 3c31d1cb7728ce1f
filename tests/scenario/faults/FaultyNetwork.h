// The network side of the fault-injection test: a scripted loopback server that answers every request the
// app sends well, except the one request type under test, which gets the fault; and the app's real
// transport in front of it, with time-outs shortened so a silent server costs a fraction of a second.
#pragma once

#include "LocalHttpServer.h"
#include "platform/net/HttpClient.h"
#include "platform/net/QtHttpClient.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <functional>

namespace vk::test {

// One way an outside server can let the app down.
enum class Fault {
    None, // the good answer: the row every other row is compared with
    Silent, // no answer until the time-out
    Refused, // nobody listens
    ResetMidBody, // the head and half the body, then the connection drops
    Html500, // status 500 with an HTML page
    TruncatedJson, // the good answer cut in half
    ObjectForArray, // an object where a list belongs (a list where an object does)
    NumbersForTexts, // every text a number
    NullsEverywhere, // every value null
    DeepNesting, // lists nested 100,000 deep
    TenMegabytes, // the good answer with a 10 MB text in it
    WrongContentType, // the good body, labelled as a picture in UTF-16
};

// Whether the fault leaves the app without a complete answer (its failure handler runs).
[[nodiscard]] bool isNoAnswer(Fault fault);
[[nodiscard]] const char *faultName(Fault fault);

// What the scripted server answers: a status, a body and its content type; or nothing, or half.
struct ScriptedAnswer
{
    QByteArray body;
    QByteArray contentType = "text/plain; charset=utf-8";
    int status = 200;
    bool hold = false;
};

// The answer to a request of the type under test, made from its good answer.
[[nodiscard]] LocalHttpResponse faultyAnswer(const ScriptedAnswer &good, Fault fault);

// The scripted server: good answers by request ("METHOD /path" matched by a pattern), and the fault for
// the request type under test.
class ScriptedServer final
{
public:
    ScriptedServer();

    [[nodiscard]] QString base() const;
    [[nodiscard]] quint16 refusingPort() const { return m_refusingPort; }

    // The good answer to every request matching `pattern`; later calls take precedence.
    void answer(const QString &pattern, ScriptedAnswer good);
    // Requests matching `pattern` get `fault` (None: the good answer).
    void setFault(const QString &pattern, Fault fault);
    // Extra good answers for one row, dropped by the next setFault.
    void override(const QString &pattern, ScriptedAnswer good);

    [[nodiscard]] const QRegularExpression &faultPattern() const { return m_faultPattern; }
    [[nodiscard]] Fault fault() const { return m_fault; }
    // Requests of the type under test that reached the server.
    [[nodiscard]] int faultedRequests() const { return m_faulted; }

private:
    [[nodiscard]] LocalHttpResponse respond(const LocalHttpRequest &request);

    LocalHttpServer m_server;
    quint16 m_refusingPort = 0;
    QList<QPair<QRegularExpression, ScriptedAnswer>> m_good;
    QList<QPair<QRegularExpression, ScriptedAnswer>> m_overrides;
    QRegularExpression m_faultPattern;
    Fault m_fault = Fault::None;
    int m_faulted = 0;
};

// The app's real transport (QtHttpClient) with time-outs scaled down; a refused row's requests go to a
// port nobody listens on. Counts what is under way, so the test knows when the app has heard back.
class FaultyTransport final : public HttpClient
{
public:
    // Time-outs shortened: much for the request the server is silent on (the row waits it out), less for
    // every other, where a 10 MB answer from a server on the test's own thread must not count as silence.
    static constexpr double kSilentTimeoutScale = 0.05; // 10 s become 0.5 s
    static constexpr double kTimeoutScale = 0.5;

    FaultyTransport(RunLoop &loop, const ScriptedServer &server);

    RequestId start(HttpRequest request, SuccessHandler onSuccess, FailureHandler onFailure) override;
    void startSynchronous(HttpRequest request, SuccessHandler onSuccess, FailureHandler onFailure) override;
    void cancel(RequestId id) override { m_real.cancel(id); }

    // Requests under way, long polls left out (they are meant to stay open).
    [[nodiscard]] int openRequests() const { return m_open; }
    // Requests of the type under test whose handler has run.
    [[nodiscard]] int finishedFaulted() const { return m_finishedFaulted; }

private:
    [[nodiscard]] bool adjust(HttpRequest &request) const;
    void wrap(HttpRequest &request, SuccessHandler &onSuccess, FailureHandler &onFailure);

    QtHttpClient m_real;
    const ScriptedServer &m_server;
    int m_open = 0;
    int m_finishedFaulted = 0;
};

// "METHOD /path" of a request, as the patterns match it.
[[nodiscard]] QString requestKey(const QByteArray &method, const QString &path);

} // namespace vk::test
