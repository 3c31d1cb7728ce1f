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
    void encryptEmailSuccess(const HttpResponse &response);
    void getEncryptedEmail(const QString &encryptedId);
    void emailSuccess(const HttpResponse &response);
    void decryptUserEmail(const QString &encryptedEmail);
    void decryptSuccess(const HttpResponse &response);
    void updatedEmailSuccess(const HttpResponse &response);

private:
    ViewController &m_vc;
};

} // namespace vk
