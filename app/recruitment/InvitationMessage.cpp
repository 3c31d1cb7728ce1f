// The invitation's message panel.
#include "app/recruitment/InvitationMessage.h"

#include "app/model/ScreenState.h"
#include "app/shell/Alerts.h"
#include "app/shell/Fonts.h"
#include "app/shell/Palette.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/core/RunLoop.h"
#include "platform/text/Font.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

#include <QSet>

namespace vk {

namespace {
// This is the length of the fade in and out of the blur and the panel.
constexpr double kFadeSeconds = 0.3;
} // namespace

void InvitationMessage::open(const QString &text, std::function<void(const QString &message)> send)
{
    // A second open while the panel is up does nothing, and the first `send` stays the one that
    // runs.
    if (m_confirmView)
        return;
    m_send = std::move(send);
    Toolkit &kit = m_screen.kit;
    const double W = m_screen.screen.screenWidth;
    const double H = m_screen.screen.screenHeight;
    // The blur covers the whole screen. Like the panel, it starts fully transparent so the
    // animation at the end fades both in.
    m_blurEffectView = BlurView::create(BlurView::Style::Dark, QRectF(0, 0, W, H));
    m_blurEffectView->setName(QStringLiteral("blurEffectView"));
    m_blurEffectView->setAlpha(0);
    // Centred: 10 points from each side.
    m_confirmView = View::create(QRectF(10, 70, W - 20, 200));
    m_confirmView->setName(QStringLiteral("confirmView"));
    m_confirmView->setBackgroundColor(Qt::white);
    m_confirmView->setAlpha(0);
    const double panelW = W - 20;

    m_greetingTitle = Label::create(QRectF(0, 0, panelW, 40));
    m_greetingTitle->setName(QStringLiteral("greetingTitleLabel"));
    m_greetingTitle->setFont(fonts::ubuntuLight(16));
    m_greetingTitle->setTextColor(palette::darkGrey());
    m_greetingTitle->setAlignment(TextAlignment::Center);
    m_confirmView->addSubview(m_greetingTitle);
    m_greetingText = TextView::create(QRectF(10, 40, panelW - 20, 85));
    m_greetingText->setName(QStringLiteral("greetingText"));
    m_greetingText->setBackgroundColor(Toolkit::colorWithHexString(QStringLiteral("f6f6f6")));
    m_greetingText->setTextColor(palette::darkGrey());
    m_greetingText->setFont(fonts::latoRegular(14));
    m_greetingText->setTextAlignment(TextAlignment::Left);
    m_greetingText->setText(text);
    m_greetingText->onTextChanged = [this] { updateGreetingCounter(); };
    m_confirmView->addSubview(m_greetingText);

    // There are two buttons with 10 points at each outer edge and 10 between them. For W = 375 the
    // panel is 355 wide and each button 162.5, with the left one at x 10 and the right one at x
    // 182.5.
    const double buttonW = panelW / 2 - 15;
    const struct
    {
        const char *title;
        const char *name;
        QColor fill;
        QColor titleColour; // white on the light grey would not read
        double x;
        // The action is a member pointer, so both buttons share the one setup loop below.
        void (InvitationMessage::*action)();
    } buttons[] = {
        { "Tilbake", "tilbakeButton", palette::unchosenFill(), palette::unchosenTitle(), 10,
            &InvitationMessage::cancelCompleteVerving },
        { "Fullfør", "fullforButton", palette::buttonBlue(), Qt::white, panelW - buttonW - 10,
            &InvitationMessage::completeVerving },
    };
    for (const auto &entry : buttons) {
        auto button = Button::create(QRectF(entry.x, 135, buttonW, 50));
        button->setName(QString::fromLatin1(entry.name));
        button->setTitle(QString::fromUtf8(entry.title));
        button->setBackgroundColor(entry.fill);
        button->setTitleColor(entry.titleColour);
        button->setTitleFont(fonts::ubuntuLight(15));
        button->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonReleaseAnim(b.ref()); });
        button->addTarget(
            ControlEvent::TouchUpInside, [this, action = entry.action](Control &) { (this->*action)(); });
        m_confirmView->addSubview(button);
    }
    m_screen.root->addSubview(m_blurEffectView);
    m_screen.root->addSubview(m_confirmView);
    // The text was set before onTextChanged was attached, so the counter gets its first value
    // here.
    updateGreetingCounter();
    m_greetingText->becomeFirstResponder();
    m_screen.kit.animator().animate(
        kFadeSeconds,
        [&](AnimationChanges &c) {
            c.setAlpha(m_blurEffectView, 1);
            c.setAlpha(m_confirmView, 1);
        },
        {}, Curve::EaseInOut, 0.3);
}

void InvitationMessage::showText(const QString &text)
{
    if (m_greetingText)
        m_greetingText->setText(text);
}

void InvitationMessage::updateGreetingCounter()
{
    // The count is 160 minus the length in UTF-16 units. It goes negative past the limit (165
    // units show -5), and a character outside the basic plane counts twice.
    if (m_greetingTitle && m_greetingText)
        m_greetingTitle->setText(
            QStringLiteral("Din melding (%1)").arg(kMaxMessageLength - m_greetingText->text().size()));
}

void InvitationMessage::cancelCompleteVerving()
{
    if (!m_confirmView)
        return;
    if (m_greetingText)
        m_greetingText->resignFirstResponder();
    // Local references keep the views alive for the fade. The members are cleared at once, so
    // isOpen turns false and a new open can build a fresh panel meanwhile.
    const Ref<View> blur = m_blurEffectView;
    const Ref<View> panel = m_confirmView;
    m_blurEffectView.reset();
    m_confirmView.reset();
    m_greetingText.reset();
    m_greetingTitle.reset();
    // Dropping the callback means a cancelled panel never sends.
    m_send = nullptr;
    m_screen.kit.animator().animate(kFadeSeconds, [&](AnimationChanges &c) {
        c.setAlpha(blur, 0);
        c.setAlpha(panel, 0);
    });
    // The views leave the hierarchy 0.31 seconds later, just after the 0.3-second fade has ended.
    m_loop.afterNamed(QStringLiteral("clearCompleteVervingView"), 0.31, [blur, panel] {
        blur->removeFromSuperview();
        panel->removeFromSuperview();
    });
}

QString InvitationMessage::unsendableCharacters(const QString &message)
{
    QString found;
    QSet<uint> seen;
    // toUcs4 joins surrogate pairs, so a character outside the basic plane is checked and reported
    // as one code point. Codes up to 0xFF are the ISO-8859-1 range and pass, and the set reports
    // each other code only at its first appearance. For "5 € og 10 €" the result is "€"; for "a €
    // b ☺" it is "€ ☺".
    for (const uint code : message.toUcs4()) {
        if (code <= 0xFF || seen.contains(code))
            continue;
        seen.insert(code);
        if (!found.isEmpty())
            found += QStringLiteral(" ");
        found += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
    }
    return found;
}

void InvitationMessage::completeVerving()
{
    if (!m_greetingText)
        return;
    const QString message = m_greetingText->text();
    // Length is checked before characters, so an overlong message is reported first even when it
    // also holds unsendable characters.
    if (message.size() > kMaxMessageLength) {
        m_alerts.show(QStringLiteral("For lang melding"),
            QStringLiteral("Meldingen du prøver å sende er for lang - maks 160 tegn"), QStringLiteral("OK"));
        return;
    }
    // An SMS goes out in ISO-8859-1: what it cannot hold is pointed out, not sent altered.
    if (const QString bad = unsendableCharacters(message); !bad.isEmpty()) {
        m_alerts.show(QStringLiteral("Tegn som ikke kan sendes"),
            QStringLiteral("Disse tegnene kan ikke sendes på SMS: %1\nFjern dem fra meldingen og prøv igjen.")
                .arg(bad),
            QStringLiteral("OK"));
        return;
    }
    // The callback is taken out before cancelCompleteVerving clears m_send. It runs after the
    // panel is closed, so whatever `send` does happens with the panel already gone.
    const auto send = std::move(m_send);
    cancelCompleteVerving();
    if (send)
        send(message);
}

} // namespace vk
