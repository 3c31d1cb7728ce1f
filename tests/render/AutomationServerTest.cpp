// The automation driver over a real loopback socket: touches go through the touch router on the app's
// (time-scaled) clock, the tree and alerts read back as JSON, and bad requests are answered, not fatal.
#include "WaitFor.h"

#include "platform/automation/AutomationServer.h"
#include "platform/core/QtRunLoop.h"
#include "platform/render/QuickRenderer.h"
#include "platform/ui/AlertCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLibrary.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace vk {
namespace {

// Fixture: a renderer, a listening server and a loopback client connected to it, all over one
// screen; each test builds its views under root and then talks to the server one request line at a
// time.
class AutomationServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The location hook keeps the latitude it was given and answers accepted, so the last test
        // can see that a hook request reaches the app and that the hook's own fields come back in
        // the answer.
        hooks.setLocation = [this](const QJsonObject &request) {
            located = request.value(QStringLiteral("latitude")).toDouble();
            return QJsonObject { { QStringLiteral("accepted"), true } };
        };
        // The authorize hook refuses every request, so the bad-request test can check that an
        // error a hook returns becomes a failed answer with that error text.
        hooks.authorize = [](const QJsonObject &) {
            return QJsonObject { { QStringLiteral("error"), QStringLiteral("denied") } };
        };
        // The renderer is made before the server, which is given it by reference.
        renderer = std::make_unique<QuickRenderer>(screen, images);
        server = std::make_unique<AutomationServer>(screen, alerts, *renderer, hooks);
        // Port 0 leaves the choice of a free port to the system; port() reads back the one chosen,
        // for the client.
        ASSERT_TRUE(server->listen(0));
        client.connectToHost(QHostAddress::LocalHost, server->port());
        ASSERT_TRUE(client.waitForConnected(5000));
        // root covers the whole screen on white and is the only view named "root", which the "only
        // 1 views" case relies on.
        root = View::create(screen.bounds());
        root->setName(QStringLiteral("root"));
        root->setBackgroundColor(Qt::white);
        screen.window()->addSubview(root);
    }

    // Writes one request line and waits for one reply line. A reply that does not come within the
    // given seconds becomes {"timeout": true}, which has no "ok", so a silent server fails the
    // expectations instead of blocking the test.
    QJsonObject send(const QByteArray &line, double seconds = 10)
    {
        client.write(line + '\n');
        if (!waitFor([this] { return client.canReadLine(); }, seconds))
            return { { QStringLiteral("timeout"), true } };
        return QJsonDocument::fromJson(client.readLine()).object();
    }
    // Compact JSON keeps the whole request on one line, and the requests are framed by their
    // newline.
    QJsonObject call(const QJsonObject &request, double seconds = 10)
    {
        return send(QJsonDocument(request).toJson(QJsonDocument::Compact), seconds);
    }

    // The title is the upper-cased name, so a button can be found by its name ("pressMe") or by
    // its title text ("PRESSME").
    Ref<Button> addButton(const QString &name, const QRectF &frame, const Ref<View> &parent)
    {
        auto button = Button::create(frame);
        button->setName(name);
        button->setTitle(name.toUpper());
        parent->addSubview(button);
        return button;
    }

    // The app's clock runs 20 times faster than the wall clock, so long presses take little real time.
    QtRunLoop loop { 20 };
    // A 320 × 480-point screen driven by the scaled run loop above.
    Screen screen { loop, QSizeF(320, 480) };
    ImageLibrary images;
    AlertCenter alerts { screen };
    AutomationHooks hooks;
    // Stays 0 until the setLocation hook runs.
    double located = 0;
    std::unique_ptr<QuickRenderer> renderer;
    std::unique_ptr<AutomationServer> server;
    QTcpSocket client;
    Ref<View> root;
};

TEST_F(AutomationServerTest, TapTouchesDownThenUpInsideAndOnlyWhatAFingerCouldReach)
{
    QStringList log;
    // Frame 20,20 100×40: the tap lands at its centre, x = 20 + 100/2 = 70 and y = 20 + 40/2 = 40,
    // the values the answer reports.
    auto button = addButton(QStringLiteral("pressMe"), QRectF(20, 20, 100, 40), root);
    // The handlers are added up-inside first, so the expected order down, up inside comes from the
    // touch sequence and not from the order of registration.
    button->addTarget(ControlEvent::TouchUpInside, [&](Control &) { log << QStringLiteral("up inside"); });
    button->addTarget(ControlEvent::TouchDown, [&](Control &) { log << QStringLiteral("down"); });
    auto covered = addButton(QStringLiteral("covered"), QRectF(20, 100, 100, 40), root);
    covered->addTarget(ControlEvent::TouchDown, [&](Control &) { log << QStringLiteral("covered touched"); });
    // The cover spans y 90–150 across the whole width, over "covered" (y 100–140), and is added
    // later, so it is on top.
    auto cover = View::create(QRectF(0, 90, 320, 60));
    cover->setName(QStringLiteral("cover"));
    root->addSubview(cover);

    QJsonObject answer = call({ { QStringLiteral("cmd"), QStringLiteral("tap") },
        { QStringLiteral("name"), QStringLiteral("pressMe") } });
    EXPECT_TRUE(answer.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(log, QStringList({ QStringLiteral("down"), QStringLiteral("up inside") }));
    EXPECT_EQ(answer.value(QStringLiteral("x")).toDouble(), 70);
    EXPECT_EQ(answer.value(QStringLiteral("y")).toDouble(), 40);

    // By its title, too; and a button under another view gets nothing: the view on top takes the finger.
    log.clear();
    answer = call({ { QStringLiteral("cmd"), QStringLiteral("tap") },
        { QStringLiteral("text"), QStringLiteral("PRESSME") } });
    EXPECT_EQ(log, QStringList({ QStringLiteral("down"), QStringLiteral("up inside") }));
    log.clear();
    answer = call({ { QStringLiteral("cmd"), QStringLiteral("tap") },
        { QStringLiteral("name"), QStringLiteral("covered") } });
    // The tap itself still succeeds; the answer names the view that took the finger, and the
    // covered button's log stays empty.
    EXPECT_TRUE(answer.value(QStringLiteral("ok")).toBool());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(answer.value(QStringLiteral("hit")).toObject().value(QStringLiteral("name")).toString(),
        QStringLiteral("cover"));
}

TEST_F(AutomationServerTest, LongPressHoldsForItsDurationOnTheAppsClock)
{
    auto target = View::create(QRectF(50, 200, 100, 100));
    target->setName(QStringLiteral("card"));
    root->addSubview(target);
    int began = 0;
    // A 5-second recogniser; only its Began state is counted.
    target->addGestureRecognizer(LongPressGestureRecognizer::create(5.0, [&](GestureRecognizer &g) {
        if (g.state() == GestureRecognizer::State::Began)
            ++began;
    }));
    struct Case
    {
        double seconds;
        int fires;
    };
    // 1 s and 4.9 s fall short and fire nothing, while exactly 5.0 s fires once, so the threshold
    // is reached at the full duration.
    for (const Case c : { Case { 1.0, 0 }, Case { 5.0, 1 }, Case { 4.9, 0 } }) {
        began = 0;
        // Measured on the app's clock: at the loop's scale of 20, a 5-second press takes about 5 /
        // 20 = 0.25 s of real time.
        const double start = loop.now();
        const QJsonObject answer = call({ { QStringLiteral("cmd"), QStringLiteral("longPress") },
            { QStringLiteral("name"), QStringLiteral("card") }, { QStringLiteral("seconds"), c.seconds } });
        EXPECT_TRUE(answer.value(QStringLiteral("ok")).toBool()) << c.seconds;
        EXPECT_EQ(began, c.fires) << "a " << c.seconds << " s press on a 5 s recogniser";
        // The answer must not come before the press has lasted its seconds on the app's clock.
        EXPECT_GE(loop.now() - start, c.seconds) << "the answer comes after the finger lifted";
    }
}

TEST_F(AutomationServerTest, TreeReportsNamesScreenFramesAndTexts)
{
    auto card = View::create(QRectF(50, 100, 200, 200));
    card->setName(QStringLiteral("card"));
    root->addSubview(card);
    // At 10,20 inside the card at 50,100, the label is at 60,120 in screen points.
    auto label = Label::create(QRectF(10, 20, 100, 30), QStringLiteral("Hei"));
    label->setName(QStringLiteral("greeting"));
    card->addSubview(label);
    auto shrunk = View::create(QRectF(0, 100, 200, 100));
    // shrunk sits at 50,200 200×100 on screen; halved about its centre 150,250, it covers 100,225
    // 100×50, and the button filling it reports that box.
    shrunk->setScale(0.5);
    card->addSubview(shrunk);
    addButton(QStringLiteral("ok"), QRectF(0, 0, 200, 100), shrunk)->setSelected(true);
    auto password = TextField::create(QRectF(10, 60, 180, 30));
    password->setName(QStringLiteral("passwordText"));
    password->setPlaceholder(QStringLiteral("passord"));
    password->setSecureTextEntry(true);
    // "hemmelig" has 8 characters, so the tree shows 8 bullets (U+2022) in their place.
    password->setText(QStringLiteral("hemmelig"));
    card->addSubview(password);

    const QJsonObject answer = call({ { QStringLiteral("cmd"), QStringLiteral("tree") } });
    ASSERT_TRUE(answer.value(QStringLiteral("ok")).toBool());
    // Nodes are keyed by name; unnamed views share the empty key, which no expectation reads.
    std::map<QString, QJsonObject> byName;
    std::function<void(const QJsonObject &)> walk = [&](const QJsonObject &node) {
        byName[node.value(QStringLiteral("name")).toString()] = node;
        for (const QJsonValue &child : node.value(QStringLiteral("children")).toArray())
            walk(child.toObject());
    };
    walk(answer.value(QStringLiteral("tree")).toObject());

    auto frame = [&](const QString &name) {
        const QJsonObject f = byName[name].value(QStringLiteral("frame")).toObject();
        return QRectF(f.value(QStringLiteral("x")).toDouble(), f.value(QStringLiteral("y")).toDouble(),
            f.value(QStringLiteral("width")).toDouble(), f.value(QStringLiteral("height")).toDouble());
    };
    // The tree includes a node named "window" whose type is plain View.
    EXPECT_EQ(
        byName[QStringLiteral("window")].value(QStringLiteral("type")).toString(), QStringLiteral("View"));
    EXPECT_EQ(frame(QStringLiteral("greeting")), QRectF(60, 120, 100, 30)) << "in screen points";
    EXPECT_EQ(
        byName[QStringLiteral("greeting")].value(QStringLiteral("text")).toString(), QStringLiteral("Hei"));
    EXPECT_EQ(
        byName[QStringLiteral("greeting")].value(QStringLiteral("type")).toString(), QStringLiteral("Label"));
    EXPECT_EQ(frame(QStringLiteral("ok")), QRectF(100, 225, 100, 50))
        << "the bounding box of a view scaled about its centre";
    EXPECT_EQ(byName[QStringLiteral("ok")].value(QStringLiteral("title")).toString(), QStringLiteral("OK"));
    EXPECT_TRUE(byName[QStringLiteral("ok")].value(QStringLiteral("selected")).toBool());
    EXPECT_TRUE(byName[QStringLiteral("ok")].value(QStringLiteral("enabled")).toBool());
    EXPECT_EQ(byName[QStringLiteral("passwordText")].value(QStringLiteral("placeholder")).toString(),
        QStringLiteral("passord"));
    EXPECT_EQ(byName[QStringLiteral("passwordText")].value(QStringLiteral("text")).toString(),
        QString(8, QChar(0x2022)))
        << "a secure field's text never leaves the app";
}

TEST_F(AutomationServerTest, TypeOffersEachKeyToTheFieldAndReturnKeyAnswersIt)
{
    auto field = TextField::create(QRectF(10, 10, 200, 30));
    field->setName(QStringLiteral("nickText"));
    // Refuses any proposed text with a digit: of "ab1cø", the "1" is dropped, giving 5 keys
    // offered, 4 accepted and the text "abcø".
    field->shouldChangeText = [](const QString &proposed) {
        return std::none_of(proposed.begin(), proposed.end(), [](QChar c) { return c.isDigit(); });
    };
    int returns = 0;
    field->onShouldReturn = [&](TextField &) {
        ++returns;
        return true;
    };
    root->addSubview(field);

    QJsonObject answer = call({ { QStringLiteral("cmd"), QStringLiteral("type") },
        { QStringLiteral("name"), QStringLiteral("nickText") },
        { QStringLiteral("text"), QStringLiteral("ab1cø") } });
    EXPECT_TRUE(answer.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(field->text(), QStringLiteral("abcø"));
    EXPECT_EQ(answer.value(QStringLiteral("keys")).toInt(), 5);
    EXPECT_EQ(answer.value(QStringLiteral("accepted")).toInt(), 4);
    EXPECT_TRUE(field->isFirstResponder()) << "the field took the focus as a tap would give it";

    // Without a target the keys go to the field with the focus.
    call({ { QStringLiteral("cmd"), QStringLiteral("type") },
        { QStringLiteral("text"), QStringLiteral("!") } });
    EXPECT_EQ(field->text(), QStringLiteral("abcø!"));
    // The return key reaches onShouldReturn exactly once.
    EXPECT_TRUE(call({ { QStringLiteral("cmd"), QStringLiteral("returnKey") } })
                    .value(QStringLiteral("ok"))
                    .toBool());
    EXPECT_EQ(returns, 1);
}

TEST_F(AutomationServerTest, AlertButtonFillsTheSecureFieldAndPressesTheButton)
{
    int pressed = -1;
    QString entered;
    AlertContent content;
    content.title = QStringLiteral("Skriv koden");
    content.cancelButton = QStringLiteral("Avbryt");
    // The cancel button comes first in the listed buttons, so "OK" has index 1.
    content.otherButtons = { QStringLiteral("OK") };
    content.secureTextEntry = true;
    // The handler reads the field's text when the button is pressed, so the server must fill the
    // field before pressing.
    content.onButton = [&](AlertView &alert, int index) {
        pressed = index;
        entered = alert.textFieldText();
    };
    alerts.show(content);

    const QJsonObject listed = call({ { QStringLiteral("cmd"), QStringLiteral("alerts") } });
    // The first listed alert, the only one shown.
    const QJsonObject alert = listed.value(QStringLiteral("alerts")).toArray().at(0).toObject();
    EXPECT_EQ(alert.value(QStringLiteral("title")).toString(), QStringLiteral("Skriv koden"));
    EXPECT_EQ(alert.value(QStringLiteral("buttons")).toArray(),
        QJsonArray({ QStringLiteral("Avbryt"), QStringLiteral("OK") }));
    EXPECT_TRUE(alert.value(QStringLiteral("hasTextField")).toBool());

    // The button is chosen by title, and the text goes into the alert's secure field first.
    const QJsonObject answer = call({ { QStringLiteral("cmd"), QStringLiteral("alertButton") },
        { QStringLiteral("title"), QStringLiteral("OK") },
        { QStringLiteral("text"), QStringLiteral("testkode") } });
    EXPECT_TRUE(answer.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(entered, QStringLiteral("testkode"));
    // Pressing a button closes the alert.
    EXPECT_TRUE(alerts.alerts().empty());
}

TEST_F(AutomationServerTest, BadRequestsGetErrorsAndTheConnectionGoesOn)
{
    auto hidden = addButton(QStringLiteral("hiddenButton"), QRectF(10, 10, 50, 50), root);
    // The hidden button exists by name but is not on screen, which gives a different error from an
    // unknown name.
    hidden->setHidden(true);
    struct Case
    {
        QByteArray line;
        const char *error;
    };
    // Each raw line is paired with a piece of its expected error: invalid JSON, a missing cmd, an
    // index past the one matching view, a hook left unset (pickPicture), and a hook that refuses
    // (authorize).
    const Case cases[] = {
        { "{\"cmd\":\"fly\"}", "unknown command" },
        { "{\"name\":\"root\"}", "no \"cmd\"" },
        { "not json", "not a JSON object" },
        { "{\"cmd\":\"tap\",\"name\":\"nobody\"}", "no view with name" },
        { "{\"cmd\":\"tap\",\"name\":\"root\",\"index\":3}", "only 1 views" },
        { "{\"cmd\":\"tap\",\"name\":\"hiddenButton\"}", "not on screen" },
        { "{\"cmd\":\"tap\"}", "no target" },
        { "{\"cmd\":\"swipe\",\"name\":\"root\",\"direction\":\"sideways\"}", "direction" },
        { "{\"cmd\":\"type\",\"text\":\"x\"}", "no text input has the focus" },
        { "{\"cmd\":\"alertButton\",\"title\":\"OK\"}", "no alert" },
        { "{\"cmd\":\"pickPicture\"}", "not available" },
        { "{\"cmd\":\"authorize\",\"service\":\"location\"}", "denied" },
    };
    // Sent with send, not call, so malformed text reaches the server as written; all cases share
    // one connection, so it must survive each error.
    for (const Case &c : cases) {
        const QJsonObject answer = send(c.line);
        // toBool(true) treats a missing "ok" as true, so an answer without it, such as a timeout,
        // fails.
        EXPECT_FALSE(answer.value(QStringLiteral("ok")).toBool(true)) << c.line.toStdString();
        EXPECT_TRUE(answer.value(QStringLiteral("error")).toString().contains(QLatin1String(c.error)))
            << c.line.toStdString() << " → "
            << answer.value(QStringLiteral("error")).toString().toStdString();
    }
    // After all the errors, the same connection still serves a hook request, and the hook's
    // accepted field is merged into the answer.
    const QJsonObject hooked = call(
        { { QStringLiteral("cmd"), QStringLiteral("setLocation") }, { QStringLiteral("latitude"), 59.9 } });
    EXPECT_TRUE(hooked.value(QStringLiteral("ok")).toBool());
    EXPECT_TRUE(hooked.value(QStringLiteral("accepted")).toBool());
    EXPECT_EQ(located, 59.9);
}

} // namespace
} // namespace vk
