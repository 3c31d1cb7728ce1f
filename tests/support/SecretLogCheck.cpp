// Fails a test program whose log shows any of the test secrets.
#include "SecretLogCheck.h"

#include <QUrl>

namespace vk {

QStringList SecretLogCheck::needles()
{
    QStringList list;
    for (const QString &secret : {secrets::password, secrets::token, secrets::email, secrets::credentialUser,
                                  secrets::credentialPassword, secrets::clientKey, secrets::analyticsKey}) {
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
    const int captured = int(m_capture->lines().size());
    m_capture.reset();
    EXPECT_TRUE(leaks.isEmpty()) << "secrets in the log:\n" << leaks.join(QLatin1Char('\n')).toStdString();
    // A check that saw no log at all would prove nothing.
    EXPECT_GT(captured, 0) << "no log line was captured";
}

} // namespace vk
