// The invitation's message panel: the campaign's SMS text to edit, its remaining length, "Tilbake" and
// "Fullfør" — which checks that the text fits one SMS before the invitations go.
#pragma once

#include "app/shell/ScreenKit.h"
#include "platform/ui/Geometry.h"

#include <QString>
#include <functional>

namespace vk {

class Alerts;
class Label;
class RunLoop;
class TextView;
class View;

class InvitationMessage final
{
public:
    static constexpr int kMaxMessageLength = 160;

    InvitationMessage(ScreenKit screen, RunLoop &loop, Alerts &alerts)
        : m_screen(screen)
        , m_loop(loop)
        , m_alerts(alerts)
    {
    }

    // Shows the panel with `text` over the recruitment screen; "Fullfør" closes it and hands the message to
    // `send`.
    void open(const QString &text, std::function<void(const QString &message)> send);
    // "Tilbake": the panel fades away and the message is dropped.
    void cancelCompleteVerving();
    // "Fullfør": a message over the length or with characters an SMS cannot hold stays to be mended.
    void completeVerving();
    [[nodiscard]] bool isOpen() const { return bool(m_confirmView); }

    // The characters of a message that an SMS in ISO-8859-1 cannot hold, each once, in order.
    [[nodiscard]] static QString unsendableCharacters(const QString &message);

    // New campaign texts while the panel is open: the message shown becomes `text`.
    void showText(const QString &text);

private:
    void updateGreetingCounter();

    ScreenKit m_screen;
    RunLoop &m_loop;
    Alerts &m_alerts;
    std::function<void(const QString &)> m_send;
    Ref<View> m_blurEffectView;
    Ref<View> m_confirmView;
    Ref<TextView> m_greetingText;
    Ref<Label> m_greetingTitle;
};

} // namespace vk
