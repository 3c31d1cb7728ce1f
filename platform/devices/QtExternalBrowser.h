// The product's external browser: QDesktopServices.
#pragma once

#include "platform/devices/ExternalBrowser.h"

namespace vk {

class QtExternalBrowser final : public ExternalBrowser
{
public:
    bool open(const QUrl &url) override;
};

} // namespace vk
