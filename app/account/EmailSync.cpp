// E-mail synchronisation in four steps; every failure ends it quietly.
#include "app/account/EmailSync.h"

#include "app/account/SiteToken.h"
#include "app/model/MemberLists.h"
#include "app/service/JsonFields.h"
#include "app/service/MatchService.h"
#include "app/shell/Alerts.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcEmail, "vk.email")

namespace vk {

namespace {
void logFailure(const char *step, const HttpError &error)
{
    qCInfo(lcEmail) << step << "failed:" << error.message;
}

// The answer names an e-mail address only when it is one, whole: an error page that mentions a
// webmaster's address, or an answer cut short ("kari@v"), must not become the member's address at the
// match service and sign the member out.
bool isAddress(const QString &answer)
{
    static const QRegularExpression address(QStringLiteral("^[^@\\s<>\"]+@[^@\\s<>\"]+\\.[^@\\s<>\".]+$"));
    return answer.size() <= 254 && address.match(answer).hasMatch();
}
} // namespace

void EmailSync::getUserEmailAddress()
{
    m_service.send(
        Endpoint::EncryptUserId, QList<EndpointArg> { m_member.myUser.userID },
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
    call.base = m_siteToken.appInterfaceAddress(QString());
    m_service.send(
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
    m_service.send(
        Endpoint::DecryptUserEmail, QList<EndpointArg> { encryptedEmail },
        [this](const HttpResponse &r) { decryptSuccess(r); },
        [](const HttpError &e) { logFailure("decrypting the e-mail", e); });
}

void EmailSync::decryptSuccess(const HttpResponse &response)
{
    const QString address = response.text();
    if (!isAddress(address)) {
        qCInfo(lcEmail) << "the decrypted e-mail answer is no address; the stored one stays";
        return;
    }
    const MyUser &user = m_member.myUser;
    if (address == user.userName)
        return;
    m_service.send(
        Endpoint::UpdateUserEmail, QList<EndpointArg> { user.userID, address },
        [this](const HttpResponse &r) { updatedEmailSuccess(r); },
        [](const HttpError &e) { logFailure("updating the e-mail", e); });
}

void EmailSync::updatedEmailSuccess(const HttpResponse &)
{
    m_alerts.show(QStringLiteral("Du har blitt logget ut"),
        QStringLiteral("Vennligst bekreft kontoopplysninger på nytt ved å logge inn"),
        { QStringLiteral("OK"), [this] { mustSignInAgain(); } });
}

} // namespace vk
