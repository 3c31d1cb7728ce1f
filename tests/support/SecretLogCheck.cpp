// Fails a test program whose log shows any of the test secrets.
#include "SecretLogCheck.h"

#include <QUrl>

namespace vk {

QStringList SecretLogCheck::needles()
{
    QStringList list;
    for (const QString &secret : { secrets::password, secrets::token, secrets::email, secrets::credentialUser,
             secrets::credentialPassword, secrets::clientKey, secrets::analyticsKey }) {
        list << secret << QString::fromLatin1(QUrl::toPercentEncoding(secret));
    }
    return list;
}

void SecretLogCheck::SetUp()
{
    m_capture = std::make_unique<LogCapture>();
}

void SecretLogCheck::TearDown()
{
    const QStringList leaks = m_capture->linesContaining(needles());
    m_capture.reset();
    EXPECT_TRUE(leaks.isEmpty()) << "secrets in the log:\n" << leaks.join(QLatin1Char('\n')).toStdString();
}

} // namespace vk
