// The recruitment screen: its three pages (introduction, analysis of the contacts, choosing contacts), the
// message panel over it, and sending the invitations through the match service.
#pragma once

#include "app/recruitment/Contacts.h"
#include "app/recruitment/InvitationMessage.h"
#include "app/shell/ScreenKit.h"
#include "platform/core/Signal.h"
#include "platform/ui/Geometry.h"

#include <QString>
#include <memory>

namespace vk {

class AddressBook;
class Alerts;
class BusyOverlay;
class Button;
class CampaignTexts;
struct HttpResponse;
class ImageView;
class Label;
class MatchService;
class Navigator;
class RunLoop;
class ScrollView;
class TableView;
class TextView;
class View;
struct MemberLists;
struct Session;

class InvitationScreen final
{
public:
    InvitationScreen(ScreenKit screen, RunLoop &loop, AddressBook &book, const Session &session,
        MemberLists &member, Navigator &navigator, MatchService &service, CampaignTexts &campaign,
        BusyOverlay &busy, Alerts &alerts);

    // The recruitment screen opens (before it is built and slides in).
    Signal<> opening;

    // The member's contacts (access, reading, ticks).
    [[nodiscard]] Contacts &contacts() { return m_contacts; }

    // Opens the recruitment screen (only at "home", signed in, online, and once).
    void startVerving();
    // The recruitment button of the main screen: opens the flow from any section.
    void doStartVerving();
    // Puts the campaign's chosen texts and picture on the flow's pages while they exist.
    void showCampaignTexts();

    // The flow's steps, as the member's buttons trigger them.
    void askForContactsPermission(Button *sender);
    // "Neste" on the contacts page: the message panel, once a contact is chosen.
    void startCompleteVerving();
    void closeVerveView(Button *sender);
    // The service's answer to the invitations: "SUCCESS" in any letter case, starting in the first 1000
    // characters.
    [[nodiscard]] static bool isSuccess(const QString &answer);

    [[nodiscard]] bool isOpen() const { return bool(m_verveView); }
    // The page shown: 0, 1 or 2.
    [[nodiscard]] int page() const;

private:
    void buildScreen();
    void buildPage1(const Ref<View> &page);
    void buildPage2(const Ref<View> &page);
    // The analysis page: the contacts' numbers go to the service, which answers which are not members.
    void showAnalysisPage();
    void getPhoneNos();
    void numbersSuccess(const HttpResponse &response);
    void numbersFailed();
    // The contacts page: the numbers the service kept, to choose from.
    void showContactsPage();
    void buildContactsTable(double top);
    void updateNumberOfSelected();
    void fitContactsHeading();
    void sendInvitations(const QString &message);
    void sendRecruitmentDone(bool success, const QString &answer);
    void clearVerveView();
    void showPage(int page);
    [[nodiscard]] bool isOpen(const std::weak_ptr<bool> &flow) const
    {
        return !flow.expired() && m_verveView;
    }

    ScreenKit m_screen;
    RunLoop &m_loop;
    const Session &m_session;
    const MemberLists &m_member;
    Navigator &m_navigator;
    MatchService &m_service;
    CampaignTexts &m_campaign;
    BusyOverlay &m_busy;
    Alerts &m_alerts;
    Contacts m_contacts;
    InvitationMessage m_message;
    Ref<View> m_verveView;
    Ref<ScrollView> m_verveScroll;
    Ref<Label> m_titleLabel;
    Ref<Label> m_boldLabel;
    Ref<TextView> m_vCardText;
    Ref<ImageView> m_picture;
    Ref<ImageView> m_loopCircle;
    Ref<TextView> m_analyzeLabel;
    Ref<TextView> m_heartText;
    Ref<TableView> m_contactsTable;
    // One per opened flow: answers that arrive after it was closed find it expired.
    std::shared_ptr<bool> m_flow;
};

} // namespace vk
