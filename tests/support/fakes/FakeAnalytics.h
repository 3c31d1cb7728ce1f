// Test Analytics: records the key and every event name.
#pragma once

#include "platform/services/Analytics.h"

#include <QStringList>

namespace vk {

class FakeAnalytics final : public Analytics
{
public:
    void start(const QString &key) override { m_key = key; }
    void track(const QString &eventName) override { m_events << eventName; }

    [[nodiscard]] const QString &key() const { return m_key; }
    [[nodiscard]] const QStringList &events() const { return m_events; }

private:
    QString m_key;
    QStringList m_events;
};

} // namespace vk
