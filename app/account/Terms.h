// The terms of use: the alert shown until the member accepts them, and its three answers.
#pragma once

#include "platform/core/Signal.h"

#include <QString>

namespace vk {

class Alerts;
class ExternalBrowser;
class Persistence;
struct AlertButton;
struct Session;

class Terms final
{
public:
    Terms(Session &session, Persistence &persistence, QString memberSiteBase, ExternalBrowser &browser,
        Alerts &alerts)
        : m_session(session)
        , m_persistence(persistence)
        , m_memberSiteBase(std::move(memberSiteBase))
        , m_browser(browser)
        , m_alerts(alerts)
    {
    }

    // The member would not accept the terms: the app ends.
    Signal<> rejected;

    void showEULA();
    void acceptEULA();
    // Rejecting the terms ends the app.
    void rejectEULA();
    // Opens the rules on the member site in the external browser and asks again.
    void readEULA();

private:
    // The three answers, as the two alerts offer them.
    [[nodiscard]] AlertButton accept();
    [[nodiscard]] AlertButton reject();
    [[nodiscard]] AlertButton read();

    Session &m_session;
    Persistence &m_persistence;
    QString m_memberSiteBase;
    ExternalBrowser &m_browser;
    Alerts &m_alerts;
};

} // namespace vk
