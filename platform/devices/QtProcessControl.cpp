// Ends the process without unwinding Qt: a phone app's exit() does not tear its UI down either.
#include "platform/devices/QtProcessControl.h"

#include <QLoggingCategory>
#include <cstdio>
#include <cstdlib>

namespace vk {

namespace {
Q_LOGGING_CATEGORY(lcProcess, "vk.process")
}

void QtProcessControl::exit(int status)
{
    qCInfo(lcProcess) << "exiting with status" << status;
    if (m_beforeExit)
        m_beforeExit();
    std::fflush(nullptr);
    // _Exit skips static destructors, which would run while the application object and windows still live.
    std::_Exit(status);
}

} // namespace vk
