// Synchronous QtKeychain jobs for the app's credential items.
#include "platform/storage/SecretKeychain.h"

#include "platform/core/RunLoop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QLoggingCategory>
#include <qt6keychain/keychain.h>

namespace vk {

namespace {
Q_LOGGING_CATEGORY(lcKeychain, "vk.keychain")
}

SecretKeychain::SecretKeychain(const QString &service, RunLoop &loop)
    : m_service(service)
    , m_loop(loop)
{
}

bool SecretKeychain::isSecretServiceAvailable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The session bus must be connected and must expose its bus interface before it can be asked
    // whether the Secret Service name is registered.
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
}

void SecretKeychain::runToCompletion(QKeychain::Job &job)
{
    // The blocker is held for the whole wait and released when runToCompletion returns.
    RunLoop::Blocker blocker(m_loop);
    // The job lives on the caller's stack; with auto-delete on, QtKeychain would delete it itself
    // once it finished.
    job.setAutoDelete(false);
    // Without a Secret Service the job fails with an error rather than keeping the secret anywhere
    // else.
    job.setInsecureFallback(false);
    QEventLoop wait;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &wait, [&] {
        finished = true;
        wait.quit();
    });
    job.start();
    // A job can finish inside start(). Its quit() then ran before any loop was running, so exec()
    // would wait forever; the flag skips it. User input events are held back during the wait.
    if (!finished)
        wait.exec(QEventLoop::ExcludeUserInputEvents);
}

std::optional<QString> SecretKeychain::password(const QString &item)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(item);
    runToCompletion(job);
    // A missing item is normal and is not logged. Other errors are logged, but both cases give
    // none, so callers cannot tell them apart.
    if (job.error() == QKeychain::EntryNotFound)
        return std::nullopt;
    if (job.error() != QKeychain::NoError) {
        qCWarning(lcKeychain).noquote()
            << "cannot read item" << item << "of" << m_service << ":" << job.errorString();
        return std::nullopt;
    }
    return job.textData();
}

bool SecretKeychain::setPassword(const QString &item, const QString &value)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(item);
    job.setTextData(value);
    runToCompletion(job);
    if (job.error() != QKeychain::NoError) {
        qCWarning(lcKeychain).noquote()
            << "cannot store item" << item << "of" << m_service << ":" << job.errorString();
        return false;
    }
    return true;
}

bool SecretKeychain::remove(const QString &item)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(item);
    runToCompletion(job);
    // Removing an item that does not exist counts as success.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) {
        qCWarning(lcKeychain).noquote()
            << "cannot remove item" << item << "of" << m_service << ":" << job.errorString();
        return false;
    }
    return true;
}

} // namespace vk
