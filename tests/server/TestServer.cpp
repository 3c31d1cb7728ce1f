// A real server started in-process for one test suite: its own data directory and free ports on loopback.
#include "TestServer.h"

#include "ScratchDatabase.h"

#include "server/common/Crypto.h"
#include "server/match/MemberAccess.h"
#include "server/store/MatchStore.h"
#include "server/store/MemberStore.h"
#include "server/store/SessionStore.h"
#include "server/store/UserListCache.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <stdexcept>
#include <thread>

namespace vk::server::test {

namespace {

constexpr int basePort = 18480;
constexpr int siteCount = 8;

bool portIsFree(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

} // namespace

std::string TestServer::configJson()
{
    return std::string(R"({
  "matchServiceBase":   "http://127.0.0.1:18480",
  "memberSiteLiveBase": "http://127.0.0.1:18481",
  "memberSiteTestBase": "http://127.0.0.1:18482",
  "publicSiteHome":     "http://127.0.0.1:18483/",
  "publicSiteBase":     "http://127.0.0.1:18483",
  "ticketSiteHome":     "http://127.0.0.1:18484/",
  "serviceShopHome":    "http://127.0.0.1:18485/",
  "dressShopHome":      "http://127.0.0.1:18486/",
  "pushBackendBase":    "http://127.0.0.1:18487",
  "pushApplicationId":  ")")
        + pushApplicationId + R"(",
  "pushClientKey":      ")"
        + pushClientKey + R"(",
  "analyticsKey":       ")"
        + analyticsKey + R"(",
  "appApiUser":         ")"
        + appUser + R"(",
  "appApiPassword":     ")"
        + appPassword + R"(",
  "testModeCode":       "abcd",
  "trustedProxy":       "127.0.0.1",
  "someKeyOnlyTheAppReads": true,
  "demoMemberEmail":    ")"
        + demoEmail + R"(",
  "demoMemberPassword": ")"
        + demoPassword + R"("
})";
}

int TestServer::freePortOffset()
{
    std::random_device seed;
    std::mt19937 random(seed());
    // Below the kernel's ephemeral ports (32768 on), which outgoing connections take at any moment.
    std::uniform_int_distribution<int> pick(100, 1300);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int offset = pick(random) * 10;
        bool free = true;
        for (int i = 0; i < siteCount && free; ++i)
            free = portIsFree(basePort + offset + i);
        if (free)
            return offset;
    }
    throw std::runtime_error("no free ports for a test server");
}

struct TestServer::Storage
{
    Storage()
    {
        char pattern[] = "/tmp/vakonett-server-test-XXXXXX";
        if (!::mkdtemp(pattern))
            throw std::runtime_error("cannot make a data directory");
        dataDir = pattern;
    }
    ~Storage()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }

    std::filesystem::path dataDir;
    ScratchDatabase database;
    int memberCount = 0;
};

TestServer::TestServer(Setup setup)
    : m_storage(setup.shareStoreOf ? setup.shareStoreOf->m_storage : std::make_shared<Storage>())
{
    std::string error;
    const auto config = ServerConfig::parse(configJson(), error);
    if (!config)
        throw std::runtime_error("test config: " + error);
    for (int attempt = 0; attempt < 5 && !m_app; ++attempt) {
        ServerOptions options;
        options.dataDir = m_storage->dataDir;
        options.database = m_storage->database.address();
        options.portOffset = freePortOffset();
        options.demo = setup.demo;
        options.logRequests = false;
        options.chatReplyDelay = setup.chatReplyDelay;
        options.requestHeadDeadline = setup.requestHeadDeadline;
        options.connectionsPerAddress = setup.connectionsPerAddress;
        options.maxConnections = setup.maxConnections;
        options.requestsPerSession = setup.requestsPerSession;
        options.workers = setup.workers;
        options.answerDeadline = setup.answerDeadline;
        options.sendBufferBytes = setup.sendBufferBytes;
        options.adminPort = setup.admin ? adminBasePort + options.portOffset : 0;
        auto app = std::make_unique<ServerApp>(*config, options);
        if (app->start(error)) {
            m_app = std::move(app);
            m_portOffset = options.portOffset;
        }
    }
    if (!m_app)
        throw std::runtime_error("the test server did not start: " + error);
    context().userList.setRebuildInterval(setup.userListInterval);
    m_passwordHash = Crypto::hashPassword(memberPassword).value();
    if (setup.demo) {
        if (const auto demo = context().members.findForSignIn(demoEmail))
            m_lastMember = demo->first.id;
    }
}

TestServer::~TestServer()
{
    m_app.reset();
}

const std::filesystem::path &TestServer::dataDir() const
{
    return m_storage->dataDir;
}

bool TestServer::addMatch(const Member &a, const Member &b)
{
    auto &matches = context().matches;
    matches.judge(a.id, b.id, MatchStore::Verdict::Like);
    matches.judge(b.id, a.id, MatchStore::Verdict::Like);
    return matches.addMatch(a.id, b.id).kind == MatchStore::AddResult::Created;
}

const std::string &TestServer::databaseAddress() const
{
    return m_storage->database.address();
}

httplib::Headers TestServer::sessionOf(std::int64_t memberId)
{
    auto &cookie = m_sessions[memberId];
    if (cookie.empty()) {
        // An id that names no member gets a cookie that signs nobody in.
        cookie = context().members.find(memberId) ? context().sessions.openMatchSession(memberId, 3600)
                                                  : std::string("nobody");
    }
    return { { "Cookie", std::string(MemberAccess::sessionCookie) + "=" + cookie } };
}

std::unique_ptr<httplib::Client> TestServer::client(Site site) const
{
    const auto &address = config().address(site);
    auto client = std::make_unique<httplib::Client>(address.host(), address.port());
    client->set_connection_timeout(5);
    client->set_read_timeout(40);
    return client;
}

Member TestServer::addMember(const std::string &displayName, const std::string &sex, bool answersChat)
{
    const int number = ++m_storage->memberCount;
    Member member;
    member.email = "medlem" + std::to_string(number) + "@test.vakonett";
    member.username = "medlem" + std::to_string(number);
    member.randId = "r" + std::to_string(number);
    member.displayName = displayName;
    member.age = 18;
    member.sex = sex;
    member.infoText = "Om " + displayName;
    member.lat = 59.91 + number * 0.001;
    member.lon = 10.75;
    member.school = "Ås videregående skole";
    member.vakoKull = "Vako 2027";
    member.phone = std::to_string(90000000 + number);
    member.hasProfile = true;
    member.answersChat = answersChat;
    member.id = context().members.add(member, m_passwordHash);
    m_lastMember = member.id;
    return member;
}

bool TestServer::awaitParked(std::size_t n) const
{
    for (int i = 0; i < int(400 * testTimeFactor()); ++i) {
        if (parkedReplies() == n)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return parkedReplies() == n;
}

} // namespace vk::server::test
