// Test ProcessControl: records the exit status instead of ending the test program.
#pragma once

#include "platform/devices/ProcessControl.h"

#include <optional>

namespace vk {

class FakeProcessControl final : public ProcessControl
{
public:
    // Unlike the real one this returns, so code after the call still runs in a test.
    void exit(int status) override
    {
        if (!m_status)
            m_status = status;
        ++m_exitCount;
    }

    [[nodiscard]] bool hasExited() const { return m_status.has_value(); }
    // The status of the first exit.
    [[nodiscard]] std::optional<int> exitStatus() const { return m_status; }
    [[nodiscard]] int exitCount() const { return m_exitCount; }

private:
    std::optional<int> m_status;
    int m_exitCount = 0;
};

} // namespace vk
