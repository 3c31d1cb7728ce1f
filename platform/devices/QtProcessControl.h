// The product's process control: flush the logs, then end the process at once.
#pragma once

#include "platform/devices/ProcessControl.h"

#include <functional>

namespace vk {

class QtProcessControl final : public ProcessControl
{
public:
    // `beforeExit` runs first (main passes whatever must still reach the disk, such as a log file).
    explicit QtProcessControl(std::function<void()> beforeExit = {})
        : m_beforeExit(std::move(beforeExit))
    {
    }

    [[noreturn]] void exit(int status) override;

private:
    std::function<void()> m_beforeExit;
};

} // namespace vk
