// One running server: the store and services, and every site served by one event-driven edge.
#include "server/ServerApp.h"

#include "server/admin/AdminSite.h"
#include "server/admin/RequestMetrics.h"
#include "server/common/Crypto.h"
#include "server/demo/ChatPartner.h"
#include "server/demo/DemoSeed.h"
#include "server/demo/MemberGenerator.h"
#include "server/http/HttpRequest.h"
#include "server/http/HttpResponse.h"
#include "server/http/HttpRouter.h"
#include "server/http/HttpServer.h"
#include "server/http/LogText.h"
#include "server/match/MatchService.h"
#include "server/match/MemberAccess.h"
#include "server/match/MemberNotifier.h"
#include "server/match/ServiceContext.h"
#include "server/match/SignInGuard.h"
#include "server/push/PushBackend.h"
#include "server/sites/InfoSite.h"
#include "server/sites/MemberSite.h"
#include "server/store/CandidateStore.h"
#include "server/store/DataDirectory.h"
#include "server/store/Database.h"
#include "server/store/MatchStore.h"
#include "server/store/MemberStore.h"
#include "server/store/PictureStore.h"
#include "server/store/PushStore.h"
#include "server/store/RecruitmentStore.h"
#include "server/store/SeedRecord.h"
#include "server/store/SessionStore.h"
#include "server/store/SignInAttempts.h"
#include "server/store/UserListCache.h"

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace vk::server {

namespace {

// Gives each site its name for listener labels, error texts, request logs and the admin connection
// figures. The return after the switch is reached only for a value outside the enum.
const char *siteName(Site site)
{
    switch (site) {
    case Site::MatchService:
        return "match-service";
    case Site::MemberSiteLive:
        return "member-site";
    case Site::MemberSiteTest:
        return "member-site-test";
    case Site::PublicSite:
        return "public-site";
    case Site::TicketSite:
        return "ticket-site";
    case Site::ServiceShop:
        return "service-shop";
    case Site::DressShop:
        return "dress-shop";
    case Site::PushBackend:
        return "push-backend";
    }
    return "site";
}

} // namespace

// m_config is declared before m_options, so options.portOffset is read here before options is
// moved from; reordering those members would read a moved-from value. Every later use of m_config
// sees the shifted ports.
ServerApp::ServerApp(ServerConfig config, ServerOptions options)
    : m_config(config.withPortOffset(options.portOffset))
    , m_options(std::move(options))
    , m_log(m_options.jsonLog ? ServerLog::Format::Json : ServerLog::Format::Text)
    , m_requestMetrics(std::make_unique<RequestMetrics>())
{
}

ServerApp::~ServerApp()
{
    // stop ends the chat partner, push store and HTTP server while the stores they use still
    // exist; it checks each pointer, so it also works when start failed early.
    stop();
}

bool ServerApp::start(std::string &error)
{
    // This runs before anything is opened, so the threshold applies from the first allocation.
    returnLargeBlocks();
    // Each step needs the one before it: seeding writes into the opened store, and listen builds
    // its sites on m_context. On failure, stop tears down whatever already started, such as
    // listeners bound before a later port failed.
    if (!openStore(error) || !seed(error) || !listen(error)) {
        stop();
        return false;
    }
    // The chat partner starts only after every port is bound, so it never runs when start returns
    // false.
    m_chatPartner->start();
    return true;
}

void ServerApp::returnLargeBlocks()
{
#ifdef __GLIBC__
    // A freed block of a megabyte or more (a decoded picture, an upload) goes back to the system at once.
    // Left to itself, glibc raises this threshold to the size of each such block freed, up to 32 MB, and
    // then keeps blocks below it in the arena of the worker thread that freed them: every worker that once
    // decoded a picture would keep its memory.
    ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

bool ServerApp::openStore(std::string &error)
{
    // The store holds password hashes, addresses and chats: the directory and all in it are the owner's
    // alone.
    if (!DataDirectory::makePrivate(m_options.dataDir, error))
        return false;
    m_crypto = Crypto::open(m_options.dataDir / "secret.key", error);
    if (!m_crypto)
        return false;
    // An empty database setting means vakonett.db inside the data directory.
    m_database = Database::open(
        m_options.database.empty() ? (m_options.dataDir / "vakonett.db").string() : m_options.database,
        error);
    if (!m_database)
        return false;
    // Each object takes references to ones made before it, so this order follows their
    // dependencies. Moving a line above one it needs would dereference a pointer that is not yet
    // set.
    m_seedRecord = std::make_unique<SeedRecord>(*m_database);
    m_userList = std::make_unique<UserListCache>(*m_database);
    m_members = std::make_unique<MemberStore>(*m_database, *m_userList);
    m_matches = std::make_unique<MatchStore>(*m_database);
    // Setting up the picture store's images directory can throw filesystem_error; it is caught
    // here and reported through error like the other failures.
    try {
        m_pictures = std::make_unique<PictureStore>(*m_database, *m_userList, m_options.dataDir / "images");
    } catch (const std::filesystem::filesystem_error &failure) {
        error = failure.what();
        return false;
    }
    m_candidates = std::make_unique<CandidateStore>(*m_database, *m_members, *m_pictures);
    m_recruitment = std::make_unique<RecruitmentStore>(*m_database);
    m_sessions = std::make_unique<SessionStore>(*m_database);
    m_signInAttempts = std::make_unique<SignInAttempts>(*m_database);
    m_signInGuard = std::make_unique<SignInGuard>(*m_members, *m_signInAttempts);
    m_push = std::make_unique<PushStore>(*m_database);
    m_notifier = std::make_unique<MemberNotifier>(*m_members, *m_push);
    m_chatPartner
        = std::make_unique<ChatPartner>(*m_members, *m_matches, *m_notifier, m_options.chatReplyDelay);
    m_access
        = std::make_unique<MemberAccess>(*m_sessions, *m_members, *m_pictures, *m_recruitment, *m_crypto);
    // The context is assembled from everything above and given to the match service in makeSites,
    // so it has to exist before listen runs.
    m_context.reset(new ServiceContext { m_config, *m_crypto, *m_members, *m_matches, *m_pictures,
        *m_recruitment, *m_sessions, *m_signInGuard, *m_push, *m_notifier, *m_chatPartner, *m_userList,
        *m_access, *m_candidates, m_options.testHooks, m_options.candidateSearch });
    return true;
}

bool ServerApp::seed(std::string &error)
{
    // Demo seeding adds the first configured member, then the second; a failure in either stops
    // start.
    if (m_options.demo) {
        DemoSeed demo(*m_database, *m_seedRecord, *m_members, *m_matches, *m_pictures, *m_recruitment);
        if (!demo.seed(m_config.demoMemberEmail(), m_config.demoMemberPassword(), error))
            return false;
        if (!demo.seedSecondMember(m_config.demoMember2Email(), m_config.demoMember2Password(), error))
            return false;
    }
    if (m_options.generateMembers > 0) {
        MemberGenerator generator(*m_database, *m_seedRecord, *m_members, *m_matches);
        // An empty result from generate signals failure; otherwise it is the member that
        // benchmarkMember reports.
        m_benchmarkMember
            = generator.generate(m_options.generateMembers, m_config.demoMemberPassword(), error);
        if (!m_benchmarkMember)
            return false;
    }
    return true;
}

bool ServerApp::listen(std::string &error)
{
    // The sites are made before any router so that each router below registers a site that already
    // exists.
    makeSites();
    m_http = std::make_unique<HttpServer>(httpLimits(), httpHooks());
    // Each site gets its own router and listener, in allSites order. The port is checked after the
    // offset: e.g. 65530 with offset 10 gives 65540 and fails here, naming the site.
    for (const auto site : allSites) {
        const int port = m_config.address(site).port();
        if (port <= 0 || port > 65535) {
            error = std::string("the port of the ") + siteName(site) + " is out of range after the offset";
            return false;
        }
        // The listener is given a pointer to this router, so routers live in m_routers; stop
        // clears them only after it has reset the server.
        auto &router = *m_routers.emplace_back(std::make_unique<HttpRouter>());
        registerSite(router, site);
        // Every POST of the match service checks its body against its own limit; elsewhere bodies are small.
        const auto policy = site == Site::MatchService
            ? RequestLimits::Policy { MatchService::maxRequestBytes, true }
            : RequestLimits::Policy { router.maxBodyBytes(), false };
        if (!m_http->listen(m_options.listenAddress, port, { siteName(site), &router, policy }, error))
            return false;
    }
    // An admin port of 0 means there is no admin site. Its callbacks call back into this object
    // and the push backend, both of which exist by this point.
    if (m_options.adminPort != 0) {
        m_adminSite
            = std::make_unique<AdminSite>(AdminSite::Sources { *m_database, *m_signInGuard, *m_requestMetrics,
                [this] { return openConnections(); }, [this] { return m_pushBackend->waitingPolls(); } });
        auto &router = *m_routers.emplace_back(std::make_unique<HttpRouter>());
        m_adminSite->registerOn(router);
        // Health and figures are the operator's: never on an address others reach.
        if (!m_http->listen("127.0.0.1", m_options.adminPort, { "admin", &router, {} }, error))
            return false;
    }
    // Serving starts only once every listener above is in place.
    m_http->start();
    return true;
}

HttpServer::Limits ServerApp::httpLimits() const
{
    // Without a worker count, the pool is the core count (at least 2) plus 4: e.g. 8 cores give 12
    // workers, and a reported 0 cores gives 6.
    HttpServer::Limits limits;
    limits.headDeadline = m_options.requestHeadDeadline;
    limits.bodyDeadline = m_options.requestBodyDeadline;
    limits.answerDeadline = m_options.answerDeadline;
    limits.maxConnections = static_cast<std::size_t>(m_options.maxConnections);
    limits.connectionsPerNetwork = static_cast<std::size_t>(m_options.connectionsPerAddress);
    limits.trustedProxy = m_config.trustedProxy();
    limits.sessionCookie = MemberAccess::sessionCookie;
    limits.requestsPerSession = static_cast<std::size_t>(m_options.requestsPerSession);
    limits.sendBufferBytes = m_options.sendBufferBytes;
    // Handlers use the store and a core each; nothing on the pool waits for a client.
    limits.workers = m_options.workers > 0 ? static_cast<std::size_t>(m_options.workers)
                                           : std::max(2u, std::thread::hardware_concurrency()) + 4;
    return limits;
}

HttpServer::Hooks ServerApp::httpHooks()
{
    HttpServer::Hooks hooks;
    // The lambda captures its own copy of the log, so it uses nothing of this object after
    // capture.
    hooks.failed = [log = m_log](const std::string &site, const std::string &what) {
        log.error(site, "request failed: " + what);
    };
    // Whether requests are logged is decided once here: without logging the hook carries no log
    // and only records metrics. Metrics are held by a raw pointer, so m_requestMetrics must
    // outlive m_http; it is declared earlier, and stop resets m_http first.
    hooks.answered = [log = m_options.logRequests ? std::optional(m_log) : std::nullopt,
                         metrics = m_requestMetrics.get()](
                         const std::string &site, const HttpRequest &request, const HttpResponse &response) {
        metrics->answered(site, request, response);
        // The path only: queries carry passwords and tokens.
        if (log)
            log->request(site, request.method, request.path, response.status);
    };
    return hooks;
}

// Each site's connections are looked up by its shifted port, and reported as 0 before the server
// exists or after stop.
std::vector<std::pair<std::string, std::size_t>> ServerApp::openConnections() const
{
    std::vector<std::pair<std::string, std::size_t>> open;
    for (const auto site : allSites)
        open.emplace_back(
            siteName(site), m_http ? m_http->openConnections(m_config.address(site).port()) : 0);
    return open;
}

std::size_t ServerApp::parkedReplies() const
{
    // Zero when no server is running.
    return m_http ? m_http->parkedReplies() : 0;
}

// The two member sites differ only in the last flag: false for the live site, true for the test
// site.
void ServerApp::makeSites()
{
    m_matchService = std::make_unique<MatchService>(*m_context);
    m_liveSite = std::make_unique<MemberSite>(
        m_config, *m_crypto, *m_members, *m_matches, *m_sessions, *m_signInGuard, false);
    m_testSite = std::make_unique<MemberSite>(
        m_config, *m_crypto, *m_members, *m_matches, *m_sessions, *m_signInGuard, true);
    m_pushBackend = std::make_unique<PushBackend>(m_config, *m_push);
}

// Each case hands the router to the site object made in makeSites. The four information sites
// share one class and differ only by kind; each new one is kept in m_infoSites so it outlives its
// registration.
void ServerApp::registerSite(HttpRouter &router, Site site)
{
    switch (site) {
    case Site::MatchService:
        return m_matchService->registerOn(router);
    case Site::MemberSiteLive:
        return m_liveSite->registerOn(router);
    case Site::MemberSiteTest:
        return m_testSite->registerOn(router);
    case Site::PushBackend:
        return m_pushBackend->registerOn(router);
    case Site::PublicSite:
    case Site::TicketSite:
    case Site::ServiceShop:
    case Site::DressShop: {
        const auto kind = site == Site::PublicSite ? InfoSite::Kind::Public
            : site == Site::TicketSite             ? InfoSite::Kind::Tickets
            : site == Site::ServiceShop            ? InfoSite::Kind::ServiceShop
                                                   : InfoSite::Kind::DressShop;
        m_infoSites.push_back(std::make_unique<InfoSite>(m_config, kind));
        return m_infoSites.back()->registerOn(router);
    }
    }
}

// Every step checks its pointer, so stop works after a partial start and when called a second
// time. The server is reset before the routers it points to are cleared.
void ServerApp::stop()
{
    if (m_chatPartner)
        m_chatPartner->stop();
    if (m_push)
        m_push->stop();
    if (m_http)
        m_http->stop();
    m_http.reset();
    m_routers.clear();
}

} // namespace vk::server
