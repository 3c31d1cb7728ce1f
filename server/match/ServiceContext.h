// The stores and services the match service's endpoints share; handed to each endpoint group.
#pragma once

namespace vk::server {

class CandidateStore;
class ChatPartner;
class Crypto;
class MatchStore;
class MemberAccess;
class MemberNotifier;
class MemberStore;
class PictureStore;
class PushStore;
class RecruitmentStore;
class ServerConfig;
class SessionStore;
class SignInGuard;
class UserListCache;

struct ServiceContext
{
    const ServerConfig &config;
    const Crypto &crypto;
    MemberStore &members;
    MatchStore &matches;
    PictureStore &pictures;
    RecruitmentStore &recruitment;
    SessionStore &sessions;
    SignInGuard &signInGuard;
    PushStore &push;
    MemberNotifier &notifier;
    ChatPartner &chatPartner;
    UserListCache &userList;
    MemberAccess &access;
    CandidateStore &candidates;
    bool testHooks = false; // serve the /test/ endpoints (--test-hooks)
    bool candidateSearch = true; // serve the candidate search (not with --without-candidate-search)
};

} // namespace vk::server
