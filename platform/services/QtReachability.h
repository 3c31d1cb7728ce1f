// The product's reachability: QNetworkInformation where a backend loads, else a TCP probe of the configured
// host.
#pragma once

#include "platform/services/Reachability.h"

#include <QString>
#include <memory>

class QTcpSocket;

namespace vk {

class RunLoop;

struct ReachabilitySettings
{
    QString probeHost; // "host" (port 80) or "host:port"
    bool useSystemMonitor = true; // false: always probe (tests, or a system monitor that cannot be trusted)
    double probeInterval = 10; // seconds between probes
    double probeTimeout = 5;
};

class QtReachability final : public Reachability
{
public:
    QtReachability(RunLoop &loop, ReachabilitySettings settings);
    ~QtReachability() override;

    [[nodiscard]] bool isReachable() const override { return m_reachable; }
    void startNotifier() override;

    [[nodiscard]] bool usesSystemMonitor() const { return m_systemMonitor; }

private:
    bool startSystemMonitor();
    void probe();
    void probeDone(bool reachable);
    void set(bool reachable);

    RunLoop &m_loop;
    ReachabilitySettings m_settings;
    QString m_host;
    quint16 m_port = 80;
    bool m_reachable = true; // assumed until told otherwise, as the app starts
    bool m_started = false;
    bool m_systemMonitor = false;
    std::unique_ptr<QTcpSocket> m_socket;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vk
