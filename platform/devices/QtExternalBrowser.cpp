// Hands an address to the desktop's default browser.
#include "platform/devices/QtExternalBrowser.h"

#include "platform/core/Redact.h"

#include <QDesktopServices>
#include <QLoggingCategory>

namespace vk {

namespace {
Q_LOGGING_CATEGORY(lcBrowser, "vk.browser")
}

bool QtExternalBrowser::open(const QUrl &url)
{
    const bool opened = url.isValid() && QDesktopServices::openUrl(url);
    qCInfo(lcBrowser).noquote() << (opened ? "opened" : "could not open") << redactUrl(url);
    return opened;
}

} // namespace vk
