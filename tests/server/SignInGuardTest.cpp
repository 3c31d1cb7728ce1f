// Password sign-in under attack: failures limited per account and per client address in the store, a 429 from
// every endpoint that checks a password, and an unknown e-mail address checked at the cost of a known one.
#include "ScratchDatabase.h"
#include "ServerSuite.h"

#include "server/common/Crypto.h"
#include "server/http/ClientAddress.h"
#include "server/match/SignInGuard.h"
#include "server/store/Database.h"
#include "server/store/MemberStore.h"
#include "server/store/SignInAttempts.h"
#include "server/store/UserListCache.h"

#include <algorithm>
#include <cctype>
#include <thread>
#include <vector>

#include <time.h>

namespace vk::server::test {
namespace {

using Outcome = SignInGuard::Outcome;

// The guard on a store of its own, with small limits.
class SignInGuardOnStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vakonett-sign-in-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        m_dir = pattern;
        std::string error;
        m_database = Database::open(
            m_scratch.address().empty() ? (m_dir / "store.db").string() : m_scratch.address(), error);
        ASSERT_TRUE(m_database) << error;
        m_userList = std::make_unique<UserListCache>(*m_database);
        m_members = std::make_unique<MemberStore>(*m_database, *m_userList);
        m_attempts = std::make_unique<SignInAttempts>(*m_database);
    }
    void TearDown() override
    {
        m_members.reset();
        m_userList.reset();
        m_attempts.reset();
        m_database.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    SignInGuard guard(SignInGuard::Limits limits) { return SignInGuard(*m_members, *m_attempts, limits); }

    std::string addMember(const std::string &name)
    {
        static const std::string hash = Crypto::hashPassword(password).value();
        Member member;
        member.email = name + "@test.vakonett";
        member.username = name;
        member.randId = "r-" + name;
        m_members->add(member, hash);
        return member.email;
    }

    static constexpr const char *password = "riktig passord ÆØÅ";

private:
    ScratchDatabase m_scratch;
    std::filesystem::path m_dir;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<UserListCache> m_userList;
    std::unique_ptr<MemberStore> m_members;
    std::unique_ptr<SignInAttempts> m_attempts;
};

TEST_F(SignInGuardOnStore, AnAccountsFailuresFromAnyAddressLockItKnownOrNot)
{
    auto limited = guard({ .failuresPerAccount = 3, .failuresPerAddress = 100 });
    const auto kari = addMember("kari");
    const auto olaf = addMember("olaf");
    // An unknown address is limited just as a known one, so the 429 does not tell which exist either.
    for (const std::string &email : { kari, std::string("ingen@test.vakonett") }) {
        std::string upper = email;
        std::transform(
            upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        const std::string spellings[] = { email, upper, email };
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(limited.signIn(spellings[i], "feil", "192.0.2." + std::to_string(i)).outcome,
                Outcome::Refused)
                << email << " " << i;
        EXPECT_EQ(limited.signIn(email, password, "198.51.100.7").outcome, Outcome::Limited) << email;
    }
    // Another account from the same addresses signs in.
    const auto other = limited.signIn(olaf, password, "192.0.2.1");
    EXPECT_EQ(other.outcome, Outcome::SignedIn);
    ASSERT_TRUE(other.member);
    EXPECT_EQ(other.member->email, olaf);
}

TEST_F(SignInGuardOnStore, AnAddressIsLimitedAcrossAccountsAndOthersAreNot)
{
    auto limited = guard({ .failuresPerAccount = 100, .failuresPerAddress = 3 });
    const auto kari = addMember("kari");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(
            limited.signIn("ukjent" + std::to_string(i) + "@test.vakonett", "feil", "192.0.2.9").outcome,
            Outcome::Refused);
    EXPECT_EQ(limited.signIn(kari, password, "192.0.2.9").outcome, Outcome::Limited);
    EXPECT_EQ(limited.signIn(kari, password, "192.0.2.10").outcome, Outcome::SignedIn);
}

TEST_F(SignInGuardOnStore, ASuccessClearsTheAccountsCount)
{
    auto limited = guard({ .failuresPerAccount = 2, .failuresPerAddress = 100 });
    const auto kari = addMember("kari");
    EXPECT_EQ(limited.signIn(kari, "feil", "192.0.2.1").outcome, Outcome::Refused);
    EXPECT_EQ(limited.signIn(kari, password, "192.0.2.1").outcome, Outcome::SignedIn);
    EXPECT_EQ(limited.signIn(kari, "feil", "192.0.2.1").outcome, Outcome::Refused);
    EXPECT_EQ(limited.signIn(kari, password, "192.0.2.1").outcome, Outcome::SignedIn);
    EXPECT_EQ(limited.signIn(kari, "feil", "192.0.2.1").outcome, Outcome::Refused);
    EXPECT_EQ(limited.signIn(kari, "feil", "192.0.2.1").outcome, Outcome::Refused);
    EXPECT_EQ(limited.signIn(kari, password, "192.0.2.1").outcome, Outcome::Limited);
}

// A flood that keeps every check busy gets a quick "busy" instead of a queue without end, and counts nothing
// against the accounts it names.
TEST_F(SignInGuardOnStore, NoFreeCheckWithinTheWaitIsBusyAndCountsNothing)
{
    auto busy
        = guard({ .failuresPerAccount = 1, .checkWait = std::chrono::milliseconds(50), .checkSlots = 0 });
    const auto kari = addMember("kari");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(busy.signIn(kari, "feil", "192.0.2.1").outcome, Outcome::Busy);
    EXPECT_EQ(
        guard({ .failuresPerAccount = 1 }).signIn(kari, password, "192.0.2.1").outcome, Outcome::SignedIn);
}

TEST_F(SignInGuardOnStore, ALimitEndsWithItsWindow)
{
    auto limited = guard({ .failuresPerAccount = 1, .failuresPerAddress = 100, .windowSeconds = 2 });
    const auto kari = addMember("kari");
    EXPECT_EQ(limited.signIn(kari, "feil", "192.0.2.1").outcome, Outcome::Refused);
    EXPECT_EQ(limited.signIn(kari, password, "192.0.2.1").outcome, Outcome::Limited);
    // Windows are counted in whole seconds: three later, this one has ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    EXPECT_EQ(limited.signIn(kari, password, "192.0.2.1").outcome, Outcome::SignedIn);
}

double threadCpuSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

TEST_F(SignInGuardOnStore, AnUnknownAddressCostsWhatAKnownOneCosts)
{
    // The work of a check, measured on this thread (the check runs on it), so that other processes on the
    // machine do not blur the comparison.
    auto unlimited = guard({ .failuresPerAccount = 1000, .failuresPerAddress = 1000 });
    const auto kari = addMember("kari");
    std::vector<double> known;
    std::vector<double> unknown;
    for (int i = 0; i < 9; ++i) {
        for (const bool exists : { true, false }) {
            const double start = threadCpuSeconds();
            const auto result = unlimited.signIn(
                exists ? kari : "ingen" + std::to_string(i) + "@test.vakonett", "feil passord", "192.0.2.1");
            (exists ? known : unknown).push_back(threadCpuSeconds() - start);
            ASSERT_EQ(result.outcome, Outcome::Refused);
        }
    }
    const auto median = [](std::vector<double> values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    const double knownCost = median(known);
    const double unknownCost = median(unknown);
    // Within a factor of two: a busy machine moves both medians by tens of percent, while an unknown address
    // that skips the hash costs well under a hundredth of a known one.
    EXPECT_LE(std::max(knownCost, unknownCost), 2.0 * std::min(knownCost, unknownCost))
        << "known " << knownCost << " s, unknown " << unknownCost << " s";
}

// The server's own limits over HTTP: five failures lock the account on every endpoint that checks a password.
class SignInLimits : public ServerSuite<>
{
};

TEST_F(SignInLimits, RepeatedFailuresGetA429OnEveryPasswordEndpoint)
{
    const auto member = server().addMember("Maja");
    const AppQuery::Values wrong { { "email", member.email }, { "password", "feil passord" } };
    const AppQuery::Values right { { "email", member.email }, { "password", TestServer::memberPassword } };
    // The app's endpoints and the site's form count together.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(get("/php/tarvik_login.php", wrong)->status, 403);
        EXPECT_EQ(get("/php/getToken.php", wrong)->status, 403);
    }
    EXPECT_EQ(postSignInForm(wrong)->status, 403);

    for (const char *path : { "/php/tarvik_login.php", "/php/getToken.php" }) {
        const auto answer = get(path, right);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 429) << path;
        // The app reads an answer under 100 characters as a refusal.
        EXPECT_LT(answer->body.size(), 100u) << path;
        EXPECT_TRUE(answer->has_header("Retry-After")) << path;
    }
    const auto form = postSignInForm(right);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 429);
    EXPECT_FALSE(form->has_header("Set-Cookie"));
    EXPECT_NE(form->body.find("For mange mislykkede innlogginger"), std::string::npos);

    // Another member from the same address still signs in.
    const auto other = server().addMember("Nils", "gutt");
    EXPECT_GE(body(get("/php/tarvik_login.php",
                       { { "email", other.email }, { "password", TestServer::memberPassword } }))
                  .size(),
        100u);
}

} // namespace
} // namespace vk::server::test

namespace vk::server::test {
namespace {

// Behind the operator's proxy (the test servers trust 127.0.0.1, where the tests connect from), failures
// count for the client the proxy names, so one client's flood does not lock every other client out.
TEST_F(SignInLimits, BehindTheTrustedProxyFailuresCountForTheClientItNames)
{
    const auto attempt = [](const std::string &client, int account) {
        return server()
            .client(Site::MatchService)
            ->Get(AppQuery::url("/php/tarvik_login.php",
                      { { "email", "flom" + std::to_string(account) + "@test.vakonett" },
                          { "password", "feil" } }),
                { { "X-Real-IP", client } })
            ->status;
    };
    const int limit = SignInGuard::Limits {}.failuresPerAddress;
    for (int account = 0; account < limit; ++account)
        ASSERT_EQ(attempt("192.0.2.10", account), 403);
    EXPECT_EQ(attempt("192.0.2.10", limit), 429);
    EXPECT_EQ(attempt("2001:db8::7", limit), 403);
    // Without the header the proxy itself is the client, which has not failed.
    EXPECT_EQ(server()
                  .client(Site::MatchService)
                  ->Get(AppQuery::url(
                      "/php/tarvik_login.php", { { "email", "ny@test.vakonett" }, { "password", "feil" } }))
                  ->status,
        403);
}

TEST(ClientAddress, TheProxysHeaderCountsOnlyFromTheProxyAndOnlyAsAnAddress)
{
    const struct
    {
        const char *peer;
        std::optional<std::string_view> realIp;
        const char *trustedProxy;
        const char *client;
    } cases[] = {
        { "127.0.0.1", "192.0.2.10", "127.0.0.1", "192.0.2.10" },
        { "127.0.0.1", " 2001:db8::7 ", "127.0.0.1", "2001:db8::7" },
        { "127.0.0.1", std::nullopt, "127.0.0.1", "127.0.0.1" },
        // Anyone else may write anything there.
        { "198.51.100.4", "192.0.2.10", "127.0.0.1", "198.51.100.4" },
        { "127.0.0.1", "192.0.2.10", "", "127.0.0.1" },
        // Not one address: a list, a name, an address with a port, nothing.
        { "127.0.0.1", "192.0.2.10, 198.51.100.4", "127.0.0.1", "127.0.0.1" },
        { "127.0.0.1", "vakonett.example", "127.0.0.1", "127.0.0.1" },
        { "127.0.0.1", "192.0.2.10:443", "127.0.0.1", "127.0.0.1" },
        { "127.0.0.1", "", "127.0.0.1", "127.0.0.1" },
    };
    for (const auto &row : cases)
        EXPECT_EQ(ClientAddress::of(row.peer, row.realIp, row.trustedProxy), row.client)
            << row.peer << " " << row.realIp.value_or("(none)");
}

} // namespace
} // namespace vk::server::test
