// The automation driver's socket, request queue and commands.
#include "platform/automation/AutomationServer.h"

#include "platform/core/Redact.h"
#include "platform/render/QuickRenderer.h"
#include "platform/render/QuickWebEngine.h"
#include "platform/ui/AlertCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/WebView.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <deque>

Q_LOGGING_CATEGORY(lcAutomation, "vk.automation")

namespace vk {

namespace {

// A request line longer than this is not a command; the connection is closed.
constexpr qsizetype kMaxLine = 1 << 20;
// The swipe length in screen coordinates when the request gives no "distance".
constexpr double kSwipeDistance = 120;

QJsonObject ok(QJsonObject fields = {})
{
    // Inserted last, so a field named "ok" returned by a hook is overwritten with true.
    fields.insert(QStringLiteral("ok"), true);
    return fields;
}

QJsonObject failure(const QString &error)
{
    return { { QStringLiteral("ok"), false }, { QStringLiteral("error"), error } };
}

QJsonObject viewRef(const View &view)
{
    // The id is sent as a double because JSON numbers are doubles.
    return { { QStringLiteral("id"), double(view.id()) }, { QStringLiteral("name"), view.name() },
        { QStringLiteral("type"), QString::fromLatin1(view.typeName()) } };
}

// Accepts {"x", "y"} or a two-element array [x, y]. An object missing either key, or an array of
// another length, gives nullopt. Non-numeric members read as 0.
std::optional<QPointF> pointFrom(const QJsonValue &value)
{
    if (value.isObject()) {
        const QJsonObject o = value.toObject();
        if (o.contains(QStringLiteral("x")) && o.contains(QStringLiteral("y")))
            return QPointF(o.value(QStringLiteral("x")).toDouble(), o.value(QStringLiteral("y")).toDouble());
    } else if (value.isArray() && value.toArray().size() == 2) {
        return QPointF(value.toArray().at(0).toDouble(), value.toArray().at(1).toDouble());
    }
    return std::nullopt;
}

} // namespace

// One client: its bytes, and its requests answered one at a time in the order they came.
class AutomationServer::Connection final
{
public:
    Connection(AutomationServer &server, QTcpSocket *socket)
        : m_server(server)
        , m_socket(socket)
    {
    }
    // The connection owns the socket, which accept unparented. QPointer makes this a no-op if the
    // socket is already gone.
    ~Connection() { delete m_socket.data(); }

    void read(const std::shared_ptr<Connection> &self)
    {
        m_buffer += m_socket->readAll();
        // Each complete line is queued after trimming, so "\r\n" endings work and blank lines are
        // skipped. A partial line stays in the buffer until its newline arrives.
        for (qsizetype end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n')) {
            const QByteArray line = m_buffer.left(end).trimmed();
            m_buffer.remove(0, end + 1);
            if (!line.isEmpty())
                m_queue.push_back(line);
        }
        // Only the unfinished tail is measured. For example, 2 MB without a newline is answered
        // with an error, and then the connection is closed.
        if (m_buffer.size() > kMaxLine) {
            send(failure(QStringLiteral("request line too long")));
            m_socket->disconnectFromHost();
            return;
        }
        next(self);
    }

    void send(const QJsonObject &answer)
    {
        // The QPointer is null once the socket is deleted; sending then does nothing.
        if (m_socket)
            m_socket->write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n');
    }

    void next(const std::shared_ptr<Connection> &self)
    {
        // Requests run one at a time. `m_busy` stays set until the answer callback runs, which may
        // be much later, as with wait or longPress.
        if (m_busy || m_queue.empty())
            return;
        const QByteArray line = m_queue.front();
        m_queue.pop_front();
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
        // An unparseable line is answered and the next one runs at once. A run of bad lines is
        // handled by recursion.
        if (!document.isObject()) {
            send(failure(QStringLiteral("not a JSON object: %1").arg(parseError.errorString())));
            next(self);
            return;
        }
        m_busy = true;
        // The weak pointer lets a command answer after the client left without keeping the
        // connection alive or writing to it.
        std::weak_ptr<Connection> weak = self;
        m_server.handle(document.object(), [weak](const QJsonObject &answer) {
            if (auto connection = weak.lock()) {
                connection->send(answer);
                connection->m_busy = false;
                // The next request runs from the event loop, not inside the answer of this one.
                QTimer::singleShot(0, connection->m_socket, [weak] {
                    if (auto c = weak.lock())
                        c->next(c);
                });
            }
        });
    }

    [[nodiscard]] QTcpSocket *socket() const { return m_socket; }

private:
    AutomationServer &m_server;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_buffer;
    std::deque<QByteArray> m_queue;
    bool m_busy = false;
};

AutomationServer::AutomationServer(
    Screen &screen, AlertCenter &alerts, QuickRenderer &renderer, AutomationHooks hooks)
    : m_screen(screen)
    , m_alerts(alerts)
    , m_renderer(renderer)
    , m_hooks(std::move(hooks))
    , m_touches(screen.runLoop(), screen.touches())
{
    // Adapts a member function to the command map's callable type, bound to this server.
    auto bind = [this](void (AutomationServer::*command)(const QJsonObject &, const Answer &)) {
        return [this, command](
                   const QJsonObject &request, const Answer &answer) { (this->*command)(request, answer); };
    };
    m_commands = {
        { QStringLiteral("tree"), bind(&AutomationServer::tree) },
        { QStringLiteral("alerts"), bind(&AutomationServer::alerts) },
        { QStringLiteral("tap"), bind(&AutomationServer::tap) },
        { QStringLiteral("longPress"), bind(&AutomationServer::longPress) },
        { QStringLiteral("swipe"), bind(&AutomationServer::swipe) },
        { QStringLiteral("drag"), bind(&AutomationServer::drag) },
        { QStringLiteral("type"), bind(&AutomationServer::type) },
        { QStringLiteral("returnKey"), bind(&AutomationServer::returnKey) },
        { QStringLiteral("alertButton"), bind(&AutomationServer::alertButton) },
        { QStringLiteral("screenshot"), bind(&AutomationServer::screenshot) },
        { QStringLiteral("web"), bind(&AutomationServer::web) },
        { QStringLiteral("wait"), bind(&AutomationServer::wait) },
        { QStringLiteral("quit"), bind(&AutomationServer::quit) },
    };
    const std::pair<const char *, AutomationHooks::Hook AutomationHooks::*> hooked[] = {
        { "setLocation", &AutomationHooks::setLocation },
        { "authorize", &AutomationHooks::authorize },
        { "setContacts", &AutomationHooks::setContacts },
        { "pickPicture", &AutomationHooks::pickPicture },
        { "background", &AutomationHooks::background },
    };
    // Hook commands go through runHook. They read m_hooks through a member pointer when called, so
    // a missing hook answers an error instead of failing here.
    for (const auto &[name, member] : hooked) {
        m_commands[QString::fromLatin1(name)]
            = [this, member](const QJsonObject &request, const Answer &answer) {
                  runHook(m_hooks.*member, request, answer);
              };
    }
    connect(&m_server, &QTcpServer::newConnection, this, &AutomationServer::accept);
}

AutomationServer::~AutomationServer() = default;

bool AutomationServer::listen(quint16 port)
{
    // Only loopback connections are accepted.
    if (!m_server.listen(QHostAddress::LocalHost, port)) {
        qCWarning(lcAutomation) << "cannot listen on 127.0.0.1 port" << port << m_server.errorString();
        return false;
    }
    // serverPort shows the real port, which differs from `port` when 0 let the system choose.
    qCInfo(lcAutomation) << "automation driver on 127.0.0.1 port" << m_server.serverPort();
    return true;
}

void AutomationServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // The Connection now owns and deletes the socket, instead of the server as its parent.
        socket->setParent(nullptr);
        auto connection = std::make_shared<Connection>(*this, socket);
        std::weak_ptr<Connection> weak = connection;
        // The lambdas hold weak pointers. m_connections keeps the only strong reference, so drop
        // decides the lifetime.
        connect(socket, &QTcpSocket::readyRead, this, [weak] {
            if (auto c = weak.lock())
                c->read(c);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, weak] {
            if (auto c = weak.lock())
                drop(c.get());
        });
        m_connections.push_back(connection);
    }
}

void AutomationServer::drop(Connection *connection)
{
    // Deleted from the event loop: the socket is inside its own signal now.
    auto it = std::find_if(m_connections.begin(), m_connections.end(),
        [connection](const auto &c) { return c.get() == connection; });
    if (it == m_connections.end())
        return;
    // The lambda keeps the last reference. The connection and its socket are destroyed when the
    // event loop runs and discards it, outside the disconnected signal.
    std::shared_ptr<Connection> doomed = *it;
    m_connections.erase(it);
    QTimer::singleShot(0, this, [doomed] {});
}

void AutomationServer::handle(const QJsonObject &request, const Answer &answer)
{
    // A missing "cmd" reads as an empty name and gets its own error.
    const QString name = request.value(QStringLiteral("cmd")).toString();
    auto it = m_commands.find(name);
    if (it == m_commands.end()) {
        answer(failure(name.isEmpty() ? QStringLiteral("no \"cmd\"")
                                      : QStringLiteral("unknown command \"%1\"").arg(name)));
        return;
    }
    it->second(request, answer);
}

std::optional<QPointF> AutomationServer::touchPoint(const QJsonObject &request, QString *error) const
{
    // A request naming no view is aimed at its own x and y.
    if (!ViewQuery::namesTarget(request)) {
        if (auto point = pointFrom(request))
            return point;
        *error = QStringLiteral("no target: give \"id\", \"name\", \"text\" or \"x\" and \"y\"");
        return std::nullopt;
    }
    const ViewQuery query(*m_screen.window());
    Ref<View> view = query.find(request, error);
    if (!view)
        return std::nullopt;
    // A view that is found but not on screen yields nullopt, with the error naming it by name or
    // else by type.
    auto center = query.visibleCenter(*view);
    if (!center)
        *error = QStringLiteral("\"%1\" is not on screen")
                     .arg(view->name().isEmpty() ? QString::fromLatin1(view->typeName()) : view->name());
    return center;
}

void AutomationServer::tree(const QJsonObject &, const Answer &answer)
{
    answer(ok({ { QStringLiteral("tree"), ViewQuery(*m_screen.window()).describe(*m_screen.window()) } }));
}

void AutomationServer::alerts(const QJsonObject &, const Answer &answer)
{
    QJsonArray list;
    for (const Ref<AlertView> &alert : m_alerts.alerts()) {
        list.append(QJsonObject {
            { QStringLiteral("title"), alert->title() },
            { QStringLiteral("message"), alert->message() },
            { QStringLiteral("buttons"), QJsonArray::fromStringList(alert->buttonTitles()) },
            { QStringLiteral("hasTextField"), alert->hasTextField() },
            { QStringLiteral("tag"), alert->tag() },
            { QStringLiteral("top"), alert == m_alerts.topAlert() },
        });
    }
    answer(ok({ { QStringLiteral("alerts"), list } }));
}

void AutomationServer::tap(const QJsonObject &request, const Answer &answer)
{
    QString error;
    const auto point = touchPoint(request, &error);
    if (!point) {
        answer(failure(error));
        return;
    }
    // The hit test runs before the tap and reports the view under the point at that moment.
    View *hit = m_screen.window()->hitTest(*point);
    QJsonObject fields { { QStringLiteral("x"), point->x() }, { QStringLiteral("y"), point->y() } };
    if (hit)
        fields.insert(QStringLiteral("hit"), viewRef(*hit));
    // The answer goes out right after the tap is handed to the touches, without waiting for any
    // callback as longPress and swipe do.
    m_touches.tap(*point);
    answer(ok(fields));
}

void AutomationServer::longPress(const QJsonObject &request, const Answer &answer)
{
    QString error;
    const auto point = touchPoint(request, &error);
    if (!point) {
        answer(failure(error));
        return;
    }
    // Holds for one second by default. The answer goes out only when the press ends.
    const double seconds = request.value(QStringLiteral("seconds")).toDouble(1.0);
    m_touches.press(*point, seconds, [answer, point, seconds] {
        answer(ok({ { QStringLiteral("x"), point->x() }, { QStringLiteral("y"), point->y() },
            { QStringLiteral("seconds"), seconds } }));
    });
}

void AutomationServer::swipe(const QJsonObject &request, const Answer &answer)
{
    QString error;
    const auto from = touchPoint(request, &error);
    if (!from) {
        answer(failure(error));
        return;
    }
    const QString direction = request.value(QStringLiteral("direction")).toString();
    const double distance = request.value(QStringLiteral("distance")).toDouble(kSwipeDistance);
    QPointF delta;
    if (direction == QLatin1String("left"))
        delta = { -distance, 0 };
    else if (direction == QLatin1String("right"))
        delta = { distance, 0 };
    else if (direction == QLatin1String("up"))
        delta = { 0, -distance };
    else if (direction == QLatin1String("down"))
        delta = { 0, distance };
    else {
        answer(failure(QStringLiteral("direction must be left, right, up or down")));
        return;
    }
    // A finger cannot leave the glass.
    const QRectF glass = m_screen.bounds().adjusted(0, 0, -1, -1);
    const QPointF to(std::clamp(from->x() + delta.x(), glass.left(), glass.right()),
        std::clamp(from->y() + delta.y(), glass.top(), glass.bottom()));
    // The defaults are 0.2 s in 6 steps, quicker and coarser than drag's 0.5 s in 10.
    const double seconds = request.value(QStringLiteral("seconds")).toDouble(0.2);
    m_touches.stroke(*from, to, seconds, request.value(QStringLiteral("steps")).toInt(6), [answer, to] {
        answer(ok({ { QStringLiteral("x"), to.x() }, { QStringLiteral("y"), to.y() } }));
    });
}

void AutomationServer::drag(const QJsonObject &request, const Answer &answer)
{
    QString error;
    // An explicit "from" point wins over id, name or text targeting.
    std::optional<QPointF> from = pointFrom(request.value(QStringLiteral("from")));
    if (!from)
        from = touchPoint(request, &error);
    if (!from) {
        answer(failure(error));
        return;
    }
    std::optional<QPointF> to = pointFrom(request.value(QStringLiteral("to")));
    // "by" wins over "to" when both are given. From (100, 200), by (0, −50) ends at (100, 150).
    if (auto by = pointFrom(request.value(QStringLiteral("by"))))
        to = *from + *by;
    if (!to) {
        answer(failure(QStringLiteral("drag needs \"to\" {x, y} or \"by\" {x, y}")));
        return;
    }
    const double seconds = request.value(QStringLiteral("seconds")).toDouble(0.5);
    const int steps = request.value(QStringLiteral("steps")).toInt(10);
    m_touches.stroke(*from, *to, seconds, steps, [answer, to] {
        answer(ok({ { QStringLiteral("x"), to->x() }, { QStringLiteral("y"), to->y() } }));
    });
}

void AutomationServer::type(const QJsonObject &request, const Answer &answer)
{
    // Without an id or name, the keys go to whatever has the focus.
    View *view = m_screen.firstResponder();
    Ref<View> target;
    // "text" is what to type here, so the target is named by id or name only.
    if (request.contains(QStringLiteral("id")) || request.contains(QStringLiteral("name"))) {
        QString error;
        target = ViewQuery(*m_screen.window()).find(request, &error);
        if (!target) {
            answer(failure(error));
            return;
        }
        view = target.get();
    }
    auto *input = dynamic_cast<TextInput *>(view);
    if (!input) {
        answer(failure(
            view ? QStringLiteral("not a text input") : QStringLiteral("no text input has the focus")));
        return;
    }
    // A strong reference keeps the view alive through the focus and key callbacks, which run app
    // code.
    Ref<View> keep = view->ref();
    // As a member would, the field takes the focus before the keys come.
    if (!input->isFirstResponder() && !input->becomeFirstResponder()) {
        answer(failure(QStringLiteral("the text input cannot take the focus")));
        return;
    }
    // One key at a time, as a keyboard offers each character to shouldChangeText.
    const QString text = request.value(QStringLiteral("text")).toString();
    int accepted = 0;
    int keys = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair counts as one key, so a character outside the basic plane is one
        // insertText call. A lone high surrogate at the end is sent alone.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        ++keys;
        // `accepted` counts the keys the input let through; `keys` counts all of them.
        if (input->insertText(text.mid(i, length)))
            ++accepted;
        i += length - 1;
    }
    const auto *field = dynamic_cast<const TextField *>(view);
    // A secure field is reported as one bullet per character, never as its text.
    const QString now
        = field && field->isSecureTextEntry() ? QString(input->text().size(), QChar(0x2022)) : input->text();
    answer(ok({ { QStringLiteral("text"), now }, { QStringLiteral("keys"), keys },
        { QStringLiteral("accepted"), accepted } }));
}

void AutomationServer::returnKey(const QJsonObject &, const Answer &answer)
{
    auto *input = dynamic_cast<TextInput *>(m_screen.firstResponder());
    if (!input) {
        answer(failure(QStringLiteral("no text input has the focus")));
        return;
    }
    // The reference keeps the focused view alive while the return key runs app code.
    Ref<View> keep = m_screen.firstResponder()->ref();
    input->pressReturn();
    answer(ok());
}

void AutomationServer::alertButton(const QJsonObject &request, const Answer &answer)
{
    Ref<AlertView> alert = m_alerts.topAlert();
    if (!alert) {
        answer(failure(QStringLiteral("no alert is up")));
        return;
    }
    int index = -1;
    // "title" wins over "index". An unknown title or a missing index ends in the empty-title check
    // below.
    if (request.contains(QStringLiteral("title")))
        index = alert->buttonIndex(request.value(QStringLiteral("title")).toString());
    else
        index = request.value(QStringLiteral("index")).toInt(-1);
    const QString title = alert->buttonTitle(index);
    if (title.isEmpty()) {
        answer(failure(QStringLiteral("alert \"%1\" has no such button (buttons: %2)")
                           .arg(alert->title(), alert->buttonTitles().join(QStringLiteral(", ")))));
        return;
    }
    // The text is entered before the tap, so the button's handler sees it.
    if (request.contains(QStringLiteral("text"))) {
        if (!alert->textField()) {
            answer(failure(QStringLiteral("alert \"%1\" has no text field").arg(alert->title())));
            return;
        }
        alert->textField()->replaceText(request.value(QStringLiteral("text")).toString());
    }
    // The button is pressed with a finger, like any other: it must be on screen and on top.
    Ref<View> button;
    // If two buttons share the title, the last one in the box is pressed.
    for (const Ref<View> &child : alert->box()->subviews()) {
        auto *candidate = dynamic_cast<Button *>(child.get());
        if (candidate && candidate->currentTitle() == title)
            button = child;
    }
    const ViewQuery query(*m_screen.window());
    const auto point = button ? query.visibleCenter(*button) : std::nullopt;
    if (!point) {
        answer(failure(QStringLiteral("the button \"%1\" is not on screen").arg(title)));
        return;
    }
    m_touches.tap(*point);
    answer(ok({ { QStringLiteral("title"), title }, { QStringLiteral("index"), index } }));
}

void AutomationServer::screenshot(const QJsonObject &request, const Answer &answer)
{
    const QString path = request.value(QStringLiteral("path")).toString();
    if (path.isEmpty()) {
        answer(failure(QStringLiteral("screenshot needs a \"path\"")));
        return;
    }
    if (!m_renderer.screenshot(path)) {
        answer(failure(QStringLiteral("cannot write the screenshot to %1").arg(path)));
        return;
    }
    answer(ok({ { QStringLiteral("path"), path } }));
}

void AutomationServer::web(const QJsonObject &, const Answer &answer)
{
    QJsonArray list;
    for (WebView *view : m_renderer.webEngine().webViews()) {
        list.append(QJsonObject {
            { QStringLiteral("id"), double(view->id()) },
            { QStringLiteral("name"), view->name() },
            // Shown as the log shows it: secrets in the address are masked.
            { QStringLiteral("url"), redactUrl(view->url()) },
            { QStringLiteral("title"), view->title() },
            { QStringLiteral("loading"), view->isLoading() },
            { QStringLiteral("inWindow"), view->screen() != nullptr },
            { QStringLiteral("visible"), view->isVisibleOnScreen() },
        });
    }
    answer(ok({ { QStringLiteral("webViews"), list } }));
}

void AutomationServer::wait(const QJsonObject &request, const Answer &answer)
{
    // A negative wait counts as zero, yet the answer still comes from the run loop, not from
    // inside this call.
    const double seconds = std::max(0.0, request.value(QStringLiteral("seconds")).toDouble(0));
    m_screen.runLoop().after(seconds, [answer, seconds] {
        answer(ok({ { QStringLiteral("seconds"), seconds } }));
    });
}

void AutomationServer::quit(const QJsonObject &, const Answer &answer)
{
    answer(ok());
    // After the answer has left: the socket is flushed by the event loop first.
    QTimer::singleShot(50, this, [this] {
        if (m_hooks.quit)
            m_hooks.quit();
        else
            QCoreApplication::quit();
    });
}

void AutomationServer::runHook(
    const AutomationHooks::Hook &hook, const QJsonObject &request, const Answer &answer)
{
    if (!hook) {
        answer(failure(QStringLiteral("\"%1\" is not available in this program")
                           .arg(request.value(QStringLiteral("cmd")).toString())));
        return;
    }
    QJsonObject result = hook(request);
    // A hook result carrying "error" becomes a failure, and any other fields it has are dropped.
    if (result.contains(QStringLiteral("error"))) {
        answer(failure(result.value(QStringLiteral("error")).toString()));
        return;
    }
    // A successful hook result is sent with "ok" added to its own fields.
    answer(ok(result));
}

} // namespace vk
