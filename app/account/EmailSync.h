// The e-mail address check: asks the member site, through the match service, for the account's current
// address and signs the member out when it has changed.
#pragma once

#include "platform/core/Signal.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpResponse.h"

namespace vk {

class Alerts;
class MatchService;
class SiteToken;
struct MemberLists;

class EmailSync final
{
public:
    EmailSync(MatchService &service, const MemberLists &member, const SiteToken &siteToken, Alerts &alerts)
        : m_service(service)
        , m_member(member)
        , m_siteToken(siteToken)
        , m_alerts(alerts)
    {
    }

    // The account's address changed on the member site and the member was told: they must sign in again.
    Signal<> mustSignInAgain;

    void getUserEmailAddress();
    void getEncryptedEmail(const QString &encryptedId);
    void decryptUserEmail(const QString &encryptedEmail);

private:
    // Completions of its own requests, loads and timers.
    void encryptEmailSuccess(const HttpResponse &response);
    void emailSuccess(const HttpResponse &response);
    void decryptSuccess(const HttpResponse &response);
    void updatedEmailSuccess(const HttpResponse &response);

    MatchService &m_service;
    const MemberLists &m_member;
    const SiteToken &m_siteToken;
    Alerts &m_alerts;
};

} // namespace vk
