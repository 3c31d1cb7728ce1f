// One running server: the store and services, and a listener per site, each on a thread of its own.
#include "server/ServerApp.h"

#include "server/admin/AdminSite.h"
#include "server/admin/RequestMetrics.h"
#include "server/common/Crypto.h"
#include "server/demo/ChatPartner.h"
#include "server/demo/DemoSeed.h"
#include "server/demo/MemberGenerator.h"
#include "server/http/ConnectionDeadlines.h"
#include "server/http/HttpListener.h"
#include "server/http/LogText.h"
#include "server/http/RequestLimits.h"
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

#include <httplib.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>

namespace vk::server {

namespace {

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

std::size_t workerCount(Site site)
{
    // A request holds a worker from the end of its head (or its short body) until it is answered, and every
    // waiting push long-poll holds one too; connections that are slow to send or idle hold none.
    switch (site) {
    case Site::PushBackend:
        return 64;
    case Site::MatchService:
        return 128;
    default:
        return 32;
    }
}

} // namespace

ServerApp::ServerApp(ServerConfig config, ServerOptions options)
    : m_config(config.withPortOffset(options.portOffset))
    , m_options(std::move(options))
    , m_log(m_options.jsonLog ? ServerLog::Format::Json : ServerLog::Format::Text)
    , m_requestMetrics(std::make_unique<RequestMetrics>())
{
}

ServerApp::~ServerApp()
{
    stop();
}

bool ServerApp::start(std::string &error)
{
    returnLargeBlocks();
    if (!openStore(error) || !seed(error) || !listen(error) || !startAdminSite(error)) {
        stop();
        return false;
    }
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
    m_database = Database::open(
        m_options.database.empty() ? (m_options.dataDir / "vakonett.db").string() : m_options.database,
        error);
    if (!m_database)
        return false;
    m_seedRecord = std::make_unique<SeedRecord>(*m_database);
    m_userList = std::make_unique<UserListCache>(*m_database);
    m_members = std::make_unique<MemberStore>(*m_database, *m_userList);
    m_matches = std::make_unique<MatchStore>(*m_database);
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
    m_context.reset(new ServiceContext { m_config, *m_crypto, *m_members, *m_matches, *m_pictures,
        *m_recruitment, *m_sessions, *m_signInGuard, *m_push, *m_notifier, *m_chatPartner, *m_userList,
        *m_access, *m_candidates, m_options.testHooks, m_options.candidateSearch });
    return true;
}

bool ServerApp::seed(std::string &error)
{
    if (m_options.demo) {
        DemoSeed demo(*m_database, *m_seedRecord, *m_members, *m_matches, *m_pictures, *m_recruitment);
        if (!demo.seed(m_config.demoMemberEmail(), m_config.demoMemberPassword(), error))
            return false;
        if (!demo.seedSecondMember(m_config.demoMember2Email(), m_config.demoMember2Password(), error))
            return false;
    }
    if (m_options.generateMembers > 0) {
        MemberGenerator generator(*m_database, *m_seedRecord, *m_members, *m_matches);
        m_benchmarkMember
            = generator.generate(m_options.generateMembers, m_config.demoMemberPassword(), error);
        if (!m_benchmarkMember)
            return false;
    }
    return true;
}

bool ServerApp::listen(std::string &error)
{
    makeSites();
    m_deadlines
        = std::make_unique<ConnectionDeadlines>(m_options.requestHeadDeadline, m_options.requestBodyDeadline);
    for (const auto site : allSites) {
        auto server = makeListener(site, error);
        if (!server)
            return false;
        m_servers.push_back(std::move(server));
    }
    m_deadlines->start();
    return startAcceptLoops(error);
}

void ServerApp::makeSites()
{
    m_matchService = std::make_unique<MatchService>(*m_context);
    m_liveSite = std::make_unique<MemberSite>(
        m_config, *m_crypto, *m_members, *m_matches, *m_sessions, *m_signInGuard, false);
    m_testSite = std::make_unique<MemberSite>(
        m_config, *m_crypto, *m_members, *m_matches, *m_sessions, *m_signInGuard, true);
    m_pushBackend = std::make_unique<PushBackend>(m_config, *m_push);
}

std::unique_ptr<HttpListener> ServerApp::makeListener(Site site, std::string &error)
{
    const int port = m_config.address(site).port();
    if (port <= 0 || port > 65535) {
        error = std::string("the port of the ") + siteName(site) + " is out of range after the offset";
        return nullptr;
    }
    auto server = std::make_unique<HttpListener>(
        workerCount(site), static_cast<std::size_t>(m_options.connectionsPerAddress));
    configureListener(*server, site);
    registerSite(*server, site);
    if (!server->bindTo(m_options.listenAddress, port)) {
        error = "cannot listen on " + m_options.listenAddress + ":" + std::to_string(port) + " ("
            + siteName(site) + ")";
        return nullptr;
    }
    m_deadlines->watch(port, *server);
    return server;
}

void ServerApp::configureListener(httplib::Server &server, Site site)
{
    // Every POST of the match service reads its body through a capped reader; elsewhere bodies are small.
    RequestLimits::installOn(server,
        site == Site::MatchService ? RequestLimits::Policy { MatchService::maxRequestBytes, true }
                                   : RequestLimits::Policy {},
        [deadlines = m_deadlines.get()](const httplib::Request &request) {
            deadlines->headRead(request);
            RequestMetrics::started();
        });
    server.set_keep_alive_max_count(1000);
    server.set_tcp_nodelay(true);
    server.set_exception_handler([site, log = m_log](const httplib::Request &, httplib::Response &response,
                                     std::exception_ptr thrown) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::exception &failure) {
            log.error(siteName(site), std::string("request failed: ") + failure.what());
        } catch (...) {
            log.error(siteName(site), "request failed");
        }
        response.status = 500;
        response.set_content("Feil: serverfeil, prøv igjen senere", "text/plain; charset=utf-8");
    });
    // Called once an answer is written.
    server.set_logger([site, log = m_options.logRequests ? std::optional(m_log) : std::nullopt,
                          deadlines = m_deadlines.get(), metrics = m_requestMetrics.get()](
                          const httplib::Request &request, const httplib::Response &response) {
        deadlines->answered(request);
        metrics->answered(siteName(site), request, response.status);
        // The path only: queries carry passwords and tokens.
        if (log)
            log->request(siteName(site), request.method, request.path, response.status);
    });
}

void ServerApp::registerSite(httplib::Server &server, Site site)
{
    switch (site) {
    case Site::MatchService:
        return m_matchService->registerOn(server);
    case Site::MemberSiteLive:
        return m_liveSite->registerOn(server);
    case Site::MemberSiteTest:
        return m_testSite->registerOn(server);
    case Site::PushBackend:
        return m_pushBackend->registerOn(server);
    case Site::PublicSite:
    case Site::TicketSite:
    case Site::ServiceShop:
    case Site::DressShop: {
        const auto kind = site == Site::PublicSite ? InfoSite::Kind::Public
            : site == Site::TicketSite             ? InfoSite::Kind::Tickets
            : site == Site::ServiceShop            ? InfoSite::Kind::ServiceShop
                                                   : InfoSite::Kind::DressShop;
        m_infoSites.push_back(std::make_unique<InfoSite>(m_config, kind));
        return m_infoSites.back()->registerOn(server);
    }
    }
}

bool ServerApp::startAcceptLoops(std::string &error)
{
    for (const auto &server : m_servers)
        m_threads.emplace_back([raw = server.get()] { raw->listen_after_bind(); });
    // Wait until every accept loop runs: only a running server can be stopped again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (const auto &server : m_servers) {
        while (!server->is_running()) {
            if (std::chrono::steady_clock::now() > deadline) {
                error = "a listener did not start";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

bool ServerApp::startAdminSite(std::string &error)
{
    if (m_options.adminPort == 0)
        return true;
    m_adminSite = std::make_unique<AdminSite>(
        AdminSite::Sources { *m_database, *m_signInGuard, *m_push, *m_requestMetrics, [this] {
                                std::vector<std::pair<std::string, std::size_t>> open;
                                for (std::size_t i = 0; i < m_servers.size(); ++i)
                                    open.emplace_back(siteName(allSites[i]), m_servers[i]->openConnections());
                                return open;
                            } });
    return m_adminSite->start(m_options.adminPort, error);
}

void ServerApp::stop()
{
    if (m_adminSite)
        m_adminSite->stop();
    if (m_deadlines)
        m_deadlines->stop();
    if (m_chatPartner)
        m_chatPartner->stop();
    if (m_push)
        m_push->stop();
    for (const auto &server : m_servers)
        server->stop();
    for (auto &thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
    m_threads.clear();
    m_servers.clear();
}

} // namespace vk::server
