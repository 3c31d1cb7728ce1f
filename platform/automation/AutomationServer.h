// The automation driver: JSON lines on 127.0.0.1 (one request object per line, one answer line each) that
// read the view tree and alerts and act as a member would: taps, presses, swipes, drags, typing, alert
// buttons, screenshots, plus the app's own commands through hooks. The protocol is in the README.
#pragma once

#include "platform/automation/AutomationHooks.h"
#include "platform/automation/TouchScript.h"

#include <QObject>
#include <QTcpServer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vk {

class AlertCenter;
class QuickRenderer;
class Screen;

class AutomationServer final : public QObject
{
    Q_OBJECT
public:
    using Answer = std::function<void(const QJsonObject &answer)>;

    AutomationServer(
        Screen &screen, AlertCenter &alerts, QuickRenderer &renderer, AutomationHooks hooks = {});
    ~AutomationServer() override;

    // Listens on 127.0.0.1 only; port 0 picks a free one.
    bool listen(quint16 port);
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }

    // Runs one request; `answer` gets {"ok": true, ...} or {"ok": false, "error": "..."}, at once or, for
    // timed commands, when they end on the app's clock.
    void handle(const QJsonObject &request, const Answer &answer);

private:
    class Connection;
    using Command = std::function<void(const QJsonObject &, const Answer &)>;

    void accept();
    void drop(Connection *connection);
    void tree(const QJsonObject &request, const Answer &answer);
    void alerts(const QJsonObject &request, const Answer &answer);
    void tap(const QJsonObject &request, const Answer &answer);
    void longPress(const QJsonObject &request, const Answer &answer);
    void swipe(const QJsonObject &request, const Answer &answer);
    void drag(const QJsonObject &request, const Answer &answer);
    void type(const QJsonObject &request, const Answer &answer);
    void returnKey(const QJsonObject &request, const Answer &answer);
    void alertButton(const QJsonObject &request, const Answer &answer);
    void screenshot(const QJsonObject &request, const Answer &answer);
    void web(const QJsonObject &request, const Answer &answer);
    void wait(const QJsonObject &request, const Answer &answer);
    void quit(const QJsonObject &request, const Answer &answer);
    void runHook(const AutomationHooks::Hook &hook, const QJsonObject &request, const Answer &answer);
    // Where a finger would touch: a named target's visible centre, or {"x", "y"}.
    [[nodiscard]] std::optional<QPointF> touchPoint(const QJsonObject &request, QString *error) const;

    Screen &m_screen;
    AlertCenter &m_alerts;
    QuickRenderer &m_renderer;
    AutomationHooks m_hooks;
    TouchScript m_touches;
    QTcpServer m_server;
    std::map<QString, Command> m_commands;
    std::vector<std::shared_ptr<Connection>> m_connections;
};

} // namespace vk
