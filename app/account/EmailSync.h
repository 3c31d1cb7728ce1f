// The e-mail address check: asks the member site, through the match service, for the account's current
// address and signs the member out when it has changed.
#pragma once

#include "platform/net/HttpError.h"
#include "platform/net/HttpResponse.h"

namespace vk {

class ViewController;

class EmailSync final
{
public:
    explicit EmailSync(ViewController &vc)
        : m_vc(vc)
    {
    }

    void getUserEmailAddress();
    void getEncryptedEmail(const QString &encryptedId);
    void decryptUserEmail(const QString &encryptedEmail);

private:
    // Completions of its own requests, loads and timers.
    void encryptEmailSuccess(const HttpResponse &response);
    void emailSuccess(const HttpResponse &response);
    void decryptSuccess(const HttpResponse &response);
    void updatedEmailSuccess(const HttpResponse &response);

    ViewController &m_vc;
};

} // namespace vk
