// The invitation flow: the reminder, the recruitment screen with its three pages (introduction, analysis,
// contacts), the message panel, and sending the invitations through the match service.
#pragma once

#include "app/recruitment/Contacts.h"
#include "platform/ui/Geometry.h"

#include <QString>
#include <memory>

namespace vk {

class Button;
struct HttpResponse;
class ImageView;
class Label;
class ScrollView;
class TableView;
class TextView;
class View;
class ViewController;

class Invitation final
{
public:
    static constexpr int kMaxMessageLength = 160;

    explicit Invitation(ViewController &vc)
        : m_vc(vc)
        , m_contacts(vc)
    {
    }

    // The member's contacts (access, reading, ticks).
    [[nodiscard]] Contacts &contacts() { return m_contacts; }

    // Opens the recruitment screen (only at "home", signed in, online, and once).
    void startVerving();
    // Shows the recruitment reminder.
    void askToVerve();
    // The member postponed recruiting.
    void verveLater();
    // The recruitment button of the main screen: opens the flow from any section.
    void doStartVerving();
    // Puts the campaign's chosen texts and picture on the flow's pages while they exist.
    void showCampaignTexts();

    // The flow's steps, as the member's buttons trigger them.
    void askForContactsPermission(Button *sender);
    void startCompleteVerving();
    void cancelCompleteVerving();
    void completeVerving();
    void closeVerveView(Button *sender);

    // The characters of a message that an SMS in ISO-8859-1 cannot hold, each once, in order.
    [[nodiscard]] static QString unsendableCharacters(const QString &message);
    // The service's answer to the invitations: "SUCCESS" in any letter case, starting in the first 1000
    // characters.
    [[nodiscard]] static bool isSuccess(const QString &answer);

    // The screen while the flow is open.
    [[nodiscard]] const Ref<View> &verveView() const { return m_verveView; }
    [[nodiscard]] const Ref<Label> &verveTitleLabel() const { return m_titleLabel; }
    [[nodiscard]] const Ref<TableView> &contactsTable() const { return m_contactsTable; }
    [[nodiscard]] const Ref<TextView> &greetingText() const { return m_greetingText; }
    [[nodiscard]] const Ref<Label> &greetingTitleLabel() const { return m_greetingTitle; }
    // The page shown: 0, 1 or 2.
    [[nodiscard]] int page() const;

private:
    void buildScreen();
    void buildPage1(const Ref<View> &page);
    void buildPage2(const Ref<View> &page);
    void gotoVerveStep5();
    void getPhoneNos();
    void numbersSuccess(const HttpResponse &response);
    void numbersFailed();
    void gotoVerveStep6();
    void buildContactsTable(double top);
    void updateNumberOfSelected();
    void fitContactsHeading();
    void updateGreetingCounter();
    void clearCompleteVervingView();
    void sendRecruitmentDone(bool success, const QString &answer);
    void clearVerveView();
    void showPage(int page);
    [[nodiscard]] bool isOpen(const std::weak_ptr<bool> &flow) const
    {
        return !flow.expired() && m_verveView;
    }

    ViewController &m_vc;
    Contacts m_contacts;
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
    Ref<View> m_blurEffectView;
    Ref<View> m_confirmView;
    Ref<TextView> m_greetingText;
    Ref<Label> m_greetingTitle;
    // One per opened flow: answers that arrive after it was closed find it expired.
    std::shared_ptr<bool> m_flow;
};

} // namespace vk
