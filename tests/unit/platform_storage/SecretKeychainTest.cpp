// SecretKeychain through the real Secret Service (gnome-keyring inside scripts/with-keyring).
#include "support/SecretLogCheck.h"

#include "platform/core/QtRunLoop.h"
#include "platform/storage/SecretKeychain.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace vk {
namespace {

TEST(SecretKeychainTest, PasswordRoundTripsAndInstancesAreSeparate)
{
    if (!SecretKeychain::isSecretServiceAvailable())
        GTEST_SKIP() << "no Secret Service on the session bus (run inside scripts/with-keyring)";

    QtRunLoop loop;
    const QString suffix = QUuid::createUuid().toString(QUuid::WithoutBraces);
    SecretKeychain first(QStringLiteral("vakonett-test-a-") + suffix, loop);
    SecretKeychain second(QStringLiteral("vakonett-test-b-") + suffix, loop);
    const QString item = QStringLiteral("password001");

    EXPECT_FALSE(first.password(item));
    ASSERT_TRUE(first.setPassword(item, secrets::password));
    EXPECT_EQ(first.password(item), secrets::password);
    EXPECT_FALSE(second.password(item)) << "another service name keeps its own credentials";

    ASSERT_TRUE(first.setPassword(item, QStringLiteral("ny-") + secrets::password));
    EXPECT_EQ(first.password(item), QStringLiteral("ny-") + secrets::password);

    EXPECT_TRUE(first.remove(item));
    EXPECT_FALSE(first.password(item));
    EXPECT_TRUE(first.remove(item)) << "removing an absent item is not an error";
}

} // namespace
} // namespace vk
