// Opening an address in the user's own web browser, outside the app.
#pragma once

#include <QUrl>

namespace vk {

class ExternalBrowser
{
public:
    virtual ~ExternalBrowser() = default;
    // False when no browser took the address.
    virtual bool open(const QUrl &url) = 0;
};

} // namespace vk
