// Reachability from the system's network monitor, or from periodic connection attempts to the probe host.
#include "platform/services/QtReachability.h"

#include "platform/core/RunLoop.h"

#include <QLoggingCategory>
#include <QNetworkInformation>
#include <QTcpSocket>
#include <QTimer>

namespace vk {

namespace {
Q_LOGGING_CATEGORY(lcReach, "vk.reachability")
const QString kProbeTimer = QStringLiteral("vk.reachability.probe");
} // namespace

QtReachability::QtReachability(RunLoop &loop, ReachabilitySettings settings)
    : m_loop(loop)
    , m_settings(std::move(settings))
{
    // The probe host is split into host and port once, and every probe reuses them. For
    // "[::1]:8080" the bracket branch finds close = 4, keeps "::1" and reads 8080 from ":8080".
    // "host:443" takes the one-colon branch. A bare IPv6 address such as "fe80::1" has two colons
    // and is kept whole. A port that does not parse as a number reads as 0 and then becomes 80.
    QString host = m_settings.probeHost.trimmed();
    if (host.startsWith(QLatin1Char('['))) { // "[::1]:8080"
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        const QString rest = host.mid(close + 1);
        m_host = host.mid(1, close - 1);
        if (rest.startsWith(QLatin1Char(':')))
            m_port = rest.mid(1).toUShort();
    } else if (host.count(QLatin1Char(':')) == 1) {
        m_host = host.section(QLatin1Char(':'), 0, 0);
        m_port = host.section(QLatin1Char(':'), 1).toUShort();
    } else {
        m_host = host;
    }
    if (m_port == 0)
        m_port = 80;
}

QtReachability::~QtReachability()
{
    // Expiring the token first makes every pending monitor or timer callback that checks it do
    // nothing. Disconnecting the socket keeps a probe still in flight from reaching probeDone
    // while the object is being destroyed.
    m_alive.reset();
    m_loop.cancelNamed(kProbeTimer);
    if (m_socket)
        m_socket->disconnect();
}

void QtReachability::startNotifier()
{
    // A second start is ignored, so two callers cannot start two probe chains.
    if (m_started)
        return;
    m_started = true;
    if (m_settings.useSystemMonitor && startSystemMonitor())
        return;
    // With neither a monitor nor a host, m_reachable keeps its initial true and changed never
    // fires.
    if (m_host.isEmpty()) {
        qCInfo(lcReach) << "no probe host configured; the network counts as reachable";
        return;
    }
    probe();
}

bool QtReachability::startSystemMonitor()
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return false;
    QNetworkInformation *information = QNetworkInformation::instance();
    // A backend that reports Unknown cannot tell online from offline, so the TCP probe is used
    // instead.
    if (!information || information->reachability() == QNetworkInformation::Reachability::Unknown)
        return false;
    m_systemMonitor = true;
    qCInfo(lcReach).noquote() << "watching the system network monitor" << information->backendName();
    auto apply = [this](QNetworkInformation::Reachability reachability) {
        set(reachability == QNetworkInformation::Reachability::Online);
    };
    // Guarded by the store's lifetime: the monitor is process-wide and outlives this object.
    QObject::connect(information, &QNetworkInformation::reachabilityChanged, information,
        [apply, alive = std::weak_ptr<bool>(m_alive)](QNetworkInformation::Reachability reachability) {
            if (alive.lock())
                apply(reachability);
        });
    // Applying the current state at once seeds m_reachable. set emits changed only when the state
    // differs from the assumed true.
    apply(information->reachability());
    return true;
}

void QtReachability::probe()
{
    // Each probe gets a fresh socket. The timer and all three connections use the socket as their
    // context, so they go away with it.
    m_socket = std::make_unique<QTcpSocket>();
    QTcpSocket *socket = m_socket.get();
    auto timeout = new QTimer(socket); // owned by the socket: gone with it
    timeout->setSingleShot(true);
    QObject::connect(socket, &QTcpSocket::connected, socket, [this] { probeDone(true); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [this] { probeDone(false); });
    QObject::connect(timeout, &QTimer::timeout, socket, [this] { probeDone(false); });
    // probeTimeout is in seconds, so the default 5 becomes 5000 ms. Whichever of connected, error
    // or timeout comes first decides the result.
    timeout->start(int(m_settings.probeTimeout * 1000));
    socket->connectToHost(m_host, m_port);
}

void QtReachability::probeDone(bool reachable)
{
    // A timeout that fires after the socket was released, but before its deferred deletion, finds
    // m_socket empty and is ignored.
    if (!m_socket)
        return;
    m_socket->disconnect();
    m_socket->abort();
    // We are inside one of the socket's signals: let it go once that has returned.
    m_socket.release()->deleteLater();
    set(reachable);
    // The next probe is a named timer, so probes repeat every probeInterval seconds for the
    // object's life, and the destructor can cancel the pending one by name.
    m_loop.afterNamed(kProbeTimer, m_settings.probeInterval, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.lock())
            probe();
    });
}

void QtReachability::set(bool reachable)
{
    // Repeated equal results, such as each successful probe in a row, emit nothing.
    if (reachable == m_reachable)
        return;
    m_reachable = reachable;
    qCInfo(lcReach) << "network" << (reachable ? "reachable" : "not reachable");
    changed(reachable);
}

} // namespace vk
