// The match-service transport's session renewal: a refused request opens one new session and goes again once.
#include "app/service/MatchService.h"
#include "fakes/FakeHttpClient.h"
#include "fakes/FakePictureCache.h"
#include "platform/core/ManualClock.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vk;

namespace {

const QString kMatches = QStringLiteral("/php/getMyMatches.php");
const QString kToken = QStringLiteral("/php/getToken.php");
const QByteArray kRefusal = QByteArrayLiteral("Feil: du er ikke logget inn");

class SessionRenewal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        service.setSessionRenewal([this]() -> std::optional<QList<EndpointArg>> {
            if (!signedIn)
                return std::nullopt;
            return QList<EndpointArg> { QStringLiteral("kari@vako.no"), QStringLiteral("hemmelig") };
        });
    }

    // Sends the endpoint's request; its answers (status and body) are collected in `answers`.
    void send(Endpoint endpoint)
    {
        service.send(
            endpoint, { QStringLiteral("42") },
            [this](const HttpResponse &r) { answers << QString::number(r.status) + u' ' + r.text(); },
            [this](const HttpError &) { answers << QStringLiteral("failed"); });
    }
    [[nodiscard]] QStringList paths() const
    {
        QStringList out;
        for (const RecordedRequest &request : http.requests())
            out << request.path();
        return out;
    }

    ManualClock clock;
    FakeHttpClient http;
    FakePictureCache pictures { clock };
    MatchService service { http, pictures, QStringLiteral("http://match.test") };
    bool signedIn = true;
    QStringList answers;
};

TEST_F(SessionRenewal, RequestsRefusedSideBySideWaitForOneNewSessionAndGoAgainOnce)
{
    send(Endpoint::GetMyMatches);
    send(Endpoint::GetAllUsers);
    ASSERT_TRUE(http.answer(kMatches, kRefusal, 403));
    ASSERT_TRUE(http.answer(QStringLiteral("/php/getAllUsers.php"), kRefusal, 403));
    ASSERT_EQ(http.requestsTo(kToken).size(), 1);
    EXPECT_FALSE(http.requestsTo(kToken)[0].synchronous);
    EXPECT_EQ(http.requestsTo(kToken)[0].queryValue(QStringLiteral("password")), QStringLiteral("hemmelig"));
    EXPECT_TRUE(answers.isEmpty());

    ASSERT_TRUE(http.answer(kToken, QByteArrayLiteral("tok")));
    ASSERT_TRUE(http.answer(kMatches, QByteArrayLiteral("[]")));
    // Refused again: no second renewal, the refusal is the answer.
    ASSERT_TRUE(http.answer(QStringLiteral("/php/getAllUsers.php"), kRefusal, 403));
    EXPECT_EQ(answers, QStringList({ "200 []", "403 " + QString::fromUtf8(kRefusal) }));
    EXPECT_EQ(http.requestsTo(kToken).size(), 1);
    EXPECT_TRUE(http.pendingRequests().isEmpty());
}

TEST_F(SessionRenewal, WithoutANewSessionTheRefusalIsTheAnswer)
{
    struct Case
    {
        const char *what;
        bool signedIn;
        std::function<void(FakeHttpClient &)> renewal;
        QStringList requests;
    };
    const Case cases[] = {
        { "the token request is refused", true,
            [](FakeHttpClient &http) { http.answer(kToken, QByteArrayLiteral("Feil"), 403); },
            { kMatches, kToken } },
        { "the token request gets no answer", true, [](FakeHttpClient &http) { http.fail(kToken); },
            { kMatches, kToken } },
        { "nobody is signed in", false, [](FakeHttpClient &) {}, { kMatches } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        http.clear();
        answers.clear();
        signedIn = c.signedIn;
        send(Endpoint::GetMyMatches);
        ASSERT_TRUE(http.answer(kMatches, kRefusal, 403));
        c.renewal(http);
        EXPECT_EQ(answers, QStringList({ "403 " + QString::fromUtf8(kRefusal) }));
        EXPECT_EQ(paths(), c.requests);
    }
}

TEST_F(SessionRenewal, OnlyARefusalOfAMemberRequestRenews)
{
    struct Case
    {
        Endpoint endpoint;
        int status;
    };
    // The sign-in and token requests open sessions themselves; the member site keeps its own.
    const Case cases[] = { { Endpoint::GetMyMatches, 500 }, { Endpoint::GetMyMatches, 401 },
        { Endpoint::Login, 403 }, { Endpoint::GetToken, 403 }, { Endpoint::AppLogin, 403 } };
    for (const Case &c : cases) {
        http.clear();
        // The token request is synchronous: its answer is ready before it goes.
        if (Endpoints::entry(c.endpoint).synchronous)
            http.respondTo(Endpoints::path(c.endpoint), kRefusal, c.status);
        send(c.endpoint);
        ASSERT_TRUE(http.last());
        if (http.last()->isPending()) {
            ASSERT_TRUE(http.answer(http.last()->id, kRefusal, c.status));
        }
        EXPECT_EQ(http.requests().size(), 1) << Endpoints::path(c.endpoint).toStdString() << " " << c.status;
    }
}

TEST_F(SessionRenewal, ASynchronousRequestRenewsSynchronouslyAndGoesAgainBeforeItReturns)
{
    const QString recruits = QStringLiteral("/php/getRecruitments.php");
    http.respondTo(recruits, kRefusal, 403);
    http.respondTo(kToken, QByteArrayLiteral("tok"));
    http.respondTo(recruits, QByteArrayLiteral("{}"));
    send(Endpoint::GetRecruitments);
    EXPECT_EQ(answers, QStringList({ "200 {}" }));
    EXPECT_EQ(paths(), QStringList({ recruits, kToken, recruits }));
    for (const RecordedRequest &request : http.requests())
        EXPECT_TRUE(request.synchronous) << request.path().toStdString();
}

} // namespace
