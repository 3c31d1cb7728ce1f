// One running server: the store and services, and every site served by one event-driven edge.
#pragma once

#include "server/ServerConfig.h"
#include "server/ServerOptions.h"
#include "server/admin/ServerLog.h"
#include "server/http/HttpServer.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vk::server {

class HttpRouter;
class AdminSite;
class CandidateStore;
class ChatPartner;
class Crypto;
class Database;
class MatchService;
class MemberAccess;
class MatchStore;
class MemberNotifier;
class MemberSite;
class MemberStore;
class InfoSite;
class PictureStore;
class PushBackend;
class PushStore;
class RequestMetrics;
class RecruitmentStore;
class SessionStore;
class SignInAttempts;
class SignInGuard;
class SeedRecord;
class UserListCache;
struct ServiceContext;

class ServerApp final
{
public:
    ServerApp(ServerConfig config, ServerOptions options);
    ~ServerApp();
    ServerApp(const ServerApp &) = delete;
    ServerApp &operator=(const ServerApp &) = delete;

    // Opens the store, seeds what the options ask for and starts listening on every site's port.
    // False with error when any of it fails; then nothing keeps running.
    bool start(std::string &error);
    void stop();

    // The settings as presented, on the shifted ports.
    [[nodiscard]] const ServerConfig &config() const { return m_config; }
    // The first generated member (the one with matches), after --generate-members.
    [[nodiscard]] std::optional<std::int64_t> benchmarkMember() const { return m_benchmarkMember; }
    // The service's stores, for tests that look behind the endpoints.
    [[nodiscard]] ServiceContext &context() { return *m_context; }
    [[nodiscard]] Database &database() { return *m_database; }
    // Answers parked in the event loop right now (push long polls).
    [[nodiscard]] std::size_t parkedReplies() const;

private:
    static void returnLargeBlocks();
    bool openStore(std::string &error);
    bool seed(std::string &error);
    // Binds every site (and the admin site) to its port and starts serving them.
    bool listen(std::string &error);
    void makeSites();
    void registerSite(HttpRouter &router, Site site);
    [[nodiscard]] HttpServer::Limits httpLimits() const;
    [[nodiscard]] HttpServer::Hooks httpHooks();
    // Open connections by site name.
    [[nodiscard]] std::vector<std::pair<std::string, std::size_t>> openConnections() const;

    ServerConfig m_config;
    ServerOptions m_options;
    std::unique_ptr<Crypto> m_crypto;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<SeedRecord> m_seedRecord;
    std::unique_ptr<UserListCache> m_userList;
    std::unique_ptr<MemberStore> m_members;
    std::unique_ptr<CandidateStore> m_candidates;
    std::unique_ptr<MatchStore> m_matches;
    std::unique_ptr<PictureStore> m_pictures;
    std::unique_ptr<RecruitmentStore> m_recruitment;
    std::unique_ptr<SessionStore> m_sessions;
    std::unique_ptr<SignInAttempts> m_signInAttempts;
    std::unique_ptr<SignInGuard> m_signInGuard;
    std::unique_ptr<MemberAccess> m_access;
    std::unique_ptr<PushStore> m_push;
    std::unique_ptr<MemberNotifier> m_notifier;
    std::unique_ptr<ChatPartner> m_chatPartner;
    std::unique_ptr<ServiceContext> m_context;
    std::unique_ptr<MatchService> m_matchService;
    std::unique_ptr<MemberSite> m_liveSite;
    std::unique_ptr<MemberSite> m_testSite;
    std::vector<std::unique_ptr<InfoSite>> m_infoSites;
    std::unique_ptr<PushBackend> m_pushBackend;
    ServerLog m_log;
    std::unique_ptr<RequestMetrics> m_requestMetrics;
    std::unique_ptr<AdminSite> m_adminSite;
    std::vector<std::unique_ptr<HttpRouter>> m_routers;
    std::unique_ptr<HttpServer> m_http;
    std::optional<std::int64_t> m_benchmarkMember;
};

} // namespace vk::server
