// The product's keychain: QtKeychain over the desktop's Secret Service (never a plain-text fallback).
#pragma once

#include "platform/storage/Keychain.h"

namespace QKeychain {
class Job;
}

namespace vk {

class RunLoop;

class SecretKeychain final : public Keychain
{
public:
    // `service` names this app instance's items, so two instances keep separate credentials.
    SecretKeychain(const QString &service, RunLoop &loop);

    // Whether a Secret Service answers on the session bus at all.
    [[nodiscard]] static bool isSecretServiceAvailable();

    [[nodiscard]] std::optional<QString> password(const QString &item) override;
    bool setPassword(const QString &item, const QString &value) override;
    bool remove(const QString &item) override;

private:
    // Runs the job to its end in a local event loop (no user input, no app timers meanwhile).
    void runToCompletion(QKeychain::Job &job);

    QString m_service;
    RunLoop &m_loop;
};

} // namespace vk
