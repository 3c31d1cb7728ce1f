// The log-masking rule, and the log capture that the secret check of every test program relies on.
#include "support/LogCapture.h"

#include "platform/core/Redact.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

namespace vk {
namespace {

TEST(RedactTest, SecretsInAddressesAreMasked)
{
    struct Case
    {
        const char *url;
        const char *masked;
    };
    const Case cases[] = {
        { "http://h/php/tarvik_login.php?email=kari%40example.no&password=p%E5ss",
            "http://h/php/tarvik_login.php?email=***&password=***" },
        { "http://h/php/getToken.php?email=a@b.no&password=x",
            "http://h/php/getToken.php?email=***&password=***" },
        { "http://h/appapi/app_login/?token=abc123", "http://h/appapi/app_login/?token=***" },
        { "http://user:secret@h:8080/appapi/eval_login/", "http://***@h:8080/appapi/eval_login/" },
        { "http://h/x?devicetoken=abc&userpass=1&Passord=2&userid=7",
            "http://h/x?devicetoken=***&userpass=***&Passord=***&userid=7" },
        { "http://h/php/updateUserEmail.php?userid=7&mail=kari%40example.no",
            "http://h/php/updateUserEmail.php?userid=7&mail=***" },
        { "http://h/php/getAllUsers.php", "http://h/php/getAllUsers.php" },
        { "http://h/php/sendPush.php?title=Ny%20match!&pushMode=debug",
            "http://h/php/sendPush.php?title=Ny%20match!&pushMode=debug" },
        { "http://h/users/kari@example.no/profile", "http://h/users/***/profile" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(redactUrl(QString::fromLatin1(c.url)), QString::fromLatin1(c.masked)) << c.url;
}

TEST(RedactTest, SecretFormFieldsAreMasked)
{
    EXPECT_EQ(redactFields({ { "token", "abc" }, { "numbers", "91234567" },
                  { "note", "mail me: kari@example.no" }, { "toid", "7" }, { "message", "Ses kl. 21" } }),
        QStringLiteral("token=***&numbers=91234567&note=***&toid=7&message=***"));
}

TEST(LogCaptureTest, SeesEveryCategoryAndLevel)
{
    LogCapture capture;
    QLoggingCategory category("vk.test");
    qCDebug(category) << "debug line";
    qWarning() << "warning line";
    EXPECT_EQ(
        capture.linesContaining({ QStringLiteral("debug line"), QStringLiteral("warning line") }).size(), 2);
}

} // namespace
} // namespace vk
