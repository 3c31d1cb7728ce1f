// The secrets that tests pass through the services, and a check that none of them reaches the log.
#pragma once

#include "LogCapture.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace vk::secrets {
inline const QString password = QStringLiteral("pw-Hemmelig-7731");
inline const QString token = QStringLiteral("tok-Hemmelig-5512");
inline const QString email = QStringLiteral("hemmelig.bruker@example.no");
inline const QString credentialUser = QStringLiteral("appuser-Hemmelig");
inline const QString credentialPassword = QStringLiteral("basic-Hemmelig-3141");
inline const QString clientKey = QStringLiteral("ck-Hemmelig-0042");
inline const QString analyticsKey = QStringLiteral("AKHEMMELIG0099");
} // namespace vk::secrets

namespace vk {

// Register once per test program: captures the whole run's log and fails the run if a secret shows up,
// plain or percent-encoded.
class SecretLogCheck final : public ::testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;

    [[nodiscard]] static QStringList needles();

private:
    std::unique_ptr<LogCapture> m_capture;
};

} // namespace vk
