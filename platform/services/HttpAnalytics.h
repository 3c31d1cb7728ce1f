// The product's analytics: events as JSON lines in the data directory, sent in batches to a collector if one
// is set.
#pragma once

#include "platform/services/Analytics.h"

#include <QJsonArray>
#include <QUrl>
#include <memory>

namespace vk {

class HttpClient;
class RunLoop;

struct AnalyticsSettings
{
    QString eventFile; // JSON lines {"time", "event"}
    QUrl collectorUrl; // empty = events stay in the file only
    double batchSeconds = 30;
    int batchSize = 20;
};

class HttpAnalytics final : public Analytics
{
public:
    HttpAnalytics(HttpClient &http, RunLoop &loop, AnalyticsSettings settings);
    ~HttpAnalytics() override;

    void start(const QString &key) override;
    void track(const QString &eventName) override;

    [[nodiscard]] int unsentCount() const { return int(m_unsent.size()); }

private:
    void send();

    HttpClient &m_http;
    RunLoop &m_loop;
    AnalyticsSettings m_settings;
    QString m_key;
    QJsonArray m_unsent;
    int m_inFlight = 0; // events of m_unsent already on their way
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vk
