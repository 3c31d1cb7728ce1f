// E-mail synchronisation in four steps; every failure ends it quietly.
#include "app/account/EmailSync.h"

#include "app/ViewController.h"
#include "app/account/SignOut.h"
#include "app/account/SiteToken.h"
#include "app/service/JsonFields.h"
#include "app/service/MatchService.h"
#include "platform/ui/AlertCenter.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcEmail, "vk.email")

namespace vk {

namespace {
void logFailure(const char *step, const HttpError &error)
{
    qCInfo(lcEmail) << step << "failed:" << error.message;
}
} // namespace

void EmailSync::getUserEmailAddress()
{
    m_vc.service().send(
        Endpoint::EncryptUserId, QList<EndpointArg> { m_vc.state().myUser.userID },
        [this](const HttpResponse &r) { encryptEmailSuccess(r); },
        [](const HttpError &e) { logFailure("encrypting the id", e); });
}

void EmailSync::encryptEmailSuccess(const HttpResponse &response)
{
    getEncryptedEmail(response.text());
}

void EmailSync::getEncryptedEmail(const QString &encryptedId)
{
    MatchService::Call call;
    call.fields = { { QStringLiteral("token"), encryptedId } };
    call.base = m_vc.siteToken().appInterfaceAddress(QString());
    m_vc.service().send(
        Endpoint::EvalLogin, call, [this](const HttpResponse &r) { emailSuccess(r); },
        [](const HttpError &e) { logFailure("the e-mail lookup", e); });
}

void EmailSync::emailSuccess(const HttpResponse &response)
{
    const QJsonValue answer = response.json();
    if (json::text(answer[QLatin1String("message")]) != QLatin1String("SUCCESS")) {
        qCInfo(lcEmail) << "the member site refused the e-mail lookup (authentication failure)";
        return;
    }
    decryptUserEmail(json::text(answer[QLatin1String("data")]));
}

void EmailSync::decryptUserEmail(const QString &encryptedEmail)
{
    m_vc.service().send(
        Endpoint::DecryptUserEmail, QList<EndpointArg> { encryptedEmail },
        [this](const HttpResponse &r) { decryptSuccess(r); },
        [](const HttpError &e) { logFailure("decrypting the e-mail", e); });
}

void EmailSync::decryptSuccess(const HttpResponse &response)
{
    const QString address = response.text();
    if (!address.left(1000).contains(QLatin1Char('@')))
        return;
    const MyUser &user = m_vc.state().myUser;
    if (address == user.userName)
        return;
    m_vc.service().send(
        Endpoint::UpdateUserEmail, QList<EndpointArg> { user.userID, address },
        [this](const HttpResponse &r) { updatedEmailSuccess(r); },
        [](const HttpError &e) { logFailure("updating the e-mail", e); });
}

void EmailSync::updatedEmailSuccess(const HttpResponse &)
{
    AlertContent content;
    content.title = QStringLiteral("Du har blitt logget ut");
    content.message = QStringLiteral("Vennligst bekreft kontoopplysninger på nytt ved å logge inn");
    content.cancelButton = QStringLiteral("OK");
    content.onButton = [this](AlertView &, int) { m_vc.signOut().doLogOut(); };
    m_vc.platform().alerts.show(std::move(content));
}

} // namespace vk
