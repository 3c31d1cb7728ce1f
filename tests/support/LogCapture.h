// Captures everything written through Qt logging while it lives, so a test can check what reached the log.
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vk {

class LogCapture final
{
public:
    // Installs itself as the Qt message handler; messages still reach the previous handler.
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    [[nodiscard]] QStringList lines() const;
    // The captured lines that contain any of the given texts.
    [[nodiscard]] QStringList linesContaining(const QStringList &needles) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler m_previous = nullptr;
    LogCapture *m_outer = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

} // namespace vk
