// Test ExternalBrowser: records the opened addresses.
#pragma once

#include "platform/devices/ExternalBrowser.h"

#include <QList>

namespace vk {

class FakeExternalBrowser final : public ExternalBrowser
{
public:
    bool open(const QUrl &url) override
    {
        m_opened << url;
        return m_succeeds;
    }

    void setSucceeds(bool succeeds) { m_succeeds = succeeds; }
    [[nodiscard]] const QList<QUrl> &opened() const { return m_opened; }

private:
    QList<QUrl> m_opened;
    bool m_succeeds = true;
};

} // namespace vk
