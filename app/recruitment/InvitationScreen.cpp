// The recruitment screen.
#include "app/recruitment/InvitationScreen.h"

#include "app/model/MemberLists.h"
#include "app/model/ScreenState.h"
#include "app/model/Session.h"
#include "app/recruitment/CampaignTexts.h"
#include "app/recruitment/PhoneNumbers.h"
#include "app/service/JsonFields.h"
#include "app/service/MatchService.h"
#include "app/shell/Alerts.h"
#include "app/shell/BusyOverlay.h"
#include "app/shell/Fonts.h"
#include "app/shell/Navigator.h"
#include "app/shell/Palette.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/core/RunLoop.h"
#include "platform/text/Font.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <algorithm>
#include <cmath>

namespace vk {

namespace {

// The service's answer as an alert shows it: its beginning only. A whole error page or a 10 MB answer
// would take the alert minutes to lay out, with the app frozen meanwhile.
QString shownAnswer(const QString &answer)
{
    // For a 1200-character answer the alert gets the first 300 characters followed by " …". An
    // answer of 300 characters or fewer is shown whole.
    constexpr qsizetype kShown = 300;
    return answer.size() <= kShown ? answer : answer.left(kShown) + QStringLiteral(" …");
}

Q_LOGGING_CATEGORY(lcInvitation, "vk.invitation")

constexpr double kBarHeight = 70;
constexpr double kSlideSeconds = 0.3;

// Builds read-only, centred, transparent text for the campaign texts on the pages.
Ref<TextView> staticText(const QRectF &frame, const QString &text, double size)
{
    auto view = TextView::create(frame);
    view->setText(text);
    view->setFont(fonts::latoRegular(size));
    view->setTextColor(palette::darkGrey());
    view->setTextAlignment(TextAlignment::Center);
    view->setEditable(false);
    view->setBackgroundColor(Qt::transparent);
    return view;
}

// Builds a 50-point-high button inset 10 points from each side of `width`, with a white title over
// the full-length background image.
Ref<Button> fullWidthButton(Toolkit &kit, const QString &title, double y, double width, const Font &font)
{
    auto button = Button::create(QRectF(10, y, width - 20, 50));
    button->setBackgroundImage(kit.image(QStringLiteral("fullengthbuttonback.png")));
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setTitleFont(font);
    return button;
}

} // namespace

InvitationScreen::InvitationScreen(ScreenKit screen, RunLoop &loop, AddressBook &book, const Session &session,
    MemberLists &member, Navigator &navigator, MatchService &service, CampaignTexts &campaign,
    BusyOverlay &busy, Alerts &alerts)
    : m_screen(screen)
    , m_loop(loop)
    , m_session(session)
    , m_member(member)
    , m_navigator(navigator)
    , m_service(service)
    , m_campaign(campaign)
    , m_busy(busy)
    , m_alerts(alerts)
    , m_contacts(book, member, alerts)
    , m_message(screen, loop, alerts)
{
}

int InvitationScreen::page() const
{
    // This gives page 0 before the screen is built, and keeps a zero width out of the division.
    if (!m_verveScroll || m_screen.screen.screenWidth <= 0)
        return 0;
    // The offset is rounded to the nearest page. With W = 375, an offset of 750 gives 2, while a
    // scroll still at 500 gives int(1.83) = 1.
    return int(m_verveScroll->contentOffset().x() / m_screen.screen.screenWidth + 0.5);
}

void InvitationScreen::startVerving()
{
    const Session &s = m_session;
    // Being offline is reported even when the screen is already open; the refusals below are
    // silent.
    if (!s.isReachable) {
        m_alerts.showOffline();
        return;
    }
    if (m_verveView || !s.isLoggedIn || !m_navigator.isIn(Section::Home))
        return;
    opening();
    // The section is stored and the texts re-chosen before building, so the pages are filled with
    // the newly chosen campaign texts.
    m_navigator.storeLastSection(StoredSection::Recruiting);
    m_campaign.reChooseScreenTexts();
    buildScreen();
    // The screen is built one screen height below and slides up to y 0.
    m_screen.kit.animator().animate(kSlideSeconds, [&](AnimationChanges &c) { c.setY(m_verveView, 0); });
}

void InvitationScreen::buildScreen()
{
    Toolkit &kit = m_screen.kit;
    const double W = m_screen.screen.screenWidth;
    const double H = m_screen.screen.screenHeight;
    // This is a new token for this opening, and callbacks hold it weakly. closeVerveView resets
    // it, so their answers are ignored, even after a later opening with a new token.
    m_flow = std::make_shared<bool>(true);

    m_verveView = View::create(QRectF(0, H, W, H));
    m_verveView->setName(QStringLiteral("verveView"));
    m_verveView->setBackgroundColor(Toolkit::colorWithHexString(QStringLiteral("F0F0F0")));
    auto bar = ImageView::create(kit.image(QStringLiteral("topbarback.png")), QRectF(0, 0, W, kBarHeight));
    bar->setUserInteractionEnabled(true);
    m_titleLabel = Label::create(QRectF(0, 25, W, 30), QStringLiteral("Verve venner"));
    m_titleLabel->setName(QStringLiteral("verveTitleLabel"));
    m_titleLabel->setFont(fonts::latoRegular(18));
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setAlignment(TextAlignment::Center);
    bar->addSubview(m_titleLabel);
    const QSizeF closeSize = kit.halfSize(QStringLiteral("closebutton.png"));
    auto close
        = kit.halfSizeImageButton(QStringLiteral("closebutton.png"), QPointF(W - closeSize.width() + 10, 5));
    close->setName(QStringLiteral("verveCloseButton"));
    close->setAccessibilityLabel(QStringLiteral("Lukk"));
    close->setCancel(true);
    close->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonReleaseAnim(b.ref()); });
    close->addTarget(
        ControlEvent::TouchUpInside, [this](Control &b) { closeVerveView(static_cast<Button *>(&b)); });
    bar->addSubview(close);

    m_verveScroll = ScrollView::create(QRectF(0, kBarHeight, W, H - kBarHeight));
    m_verveScroll->setName(QStringLiteral("verveScroll"));
    // The content is three pages wide, but only two pages are built here; the third comes with the
    // contacts. User scrolling is off, so pages change only through showPage.
    m_verveScroll->setContentSize(QSizeF(3 * W, H - kBarHeight));
    m_verveScroll->setScrollEnabled(false);
    m_verveScroll->setShowsHorizontalScrollIndicator(false);
    m_verveView->addSubview(m_verveScroll);
    // The bar is added after the scroll view, so it lies above the pages.
    m_verveView->addSubview(bar);

    for (int i = 0; i < 2; ++i) {
        auto page = View::create(QRectF(i * W, 0, W, H - kBarHeight));
        m_verveScroll->addSubview(page);
        if (i == 0)
            buildPage1(page);
        else
            buildPage2(page);
    }
    m_screen.root->addSubview(m_verveView);
}

void InvitationScreen::buildPage1(const Ref<View> &page)
{
    Toolkit &kit = m_screen.kit;
    const double W = m_screen.screen.screenWidth;
    const double H = m_screen.screen.screenHeight;
    const double pageH = H - kBarHeight;
    const CampaignVariant &texts = m_campaign.chosen();

    // Screens under 500 points tall put the picture 30 points below the page top, and others 40.
    const double top = H < 500 ? 30 : 40;
    // The picture, header and text start unplaced. showCampaignTexts, called at the end, sizes the
    // picture and stacks the two texts under it.
    m_picture = ImageView::create({}, QRectF(0, top, 0, 0));
    m_picture->setName(QStringLiteral("screen1Img"));
    page->addSubview(m_picture);
    m_boldLabel = Label::create(QRectF((W - 310) / 2, 0, 310, 25), texts.screen1Header);
    m_boldLabel->setName(QStringLiteral("boldLabel"));
    m_boldLabel->setFont(fonts::latoBold(14));
    m_boldLabel->setTextColor(palette::headingBlue());
    m_boldLabel->setAlignment(TextAlignment::Center);
    page->addSubview(m_boldLabel);
    m_vCardText = staticText(QRectF((W - 310) / 2, 0, 310, 150), texts.screen1Ingress, 13);
    m_vCardText->setName(QStringLiteral("vCardText"));
    page->addSubview(m_vCardText);

    // The button sits 60 points above the page bottom, and the note 18 points above the button.
    auto grant = fullWidthButton(kit, QStringLiteral("Gi tilgang"), pageH - 60, W, fonts::latoBold(16));
    grant->setName(QStringLiteral("giTilgangButton"));
    // The press animation runs on touch down. The release animation runs in
    // askForContactsPermission, which receives the button.
    grant->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonPressAnim(b.ref()); });
    grant->addTarget(ControlEvent::TouchUpInside,
        [this](Control &b) { askForContactsPermission(static_cast<Button *>(&b)); });
    page->addSubview(grant);
    auto note = Label::create(QRectF(0, pageH - 78, W, 14),
        QStringLiteral("Disse opplysningen blir ikke lagret av vakonett eller andre"));
    note->setFont(fonts::latoRegular(9));
    note->setTextColor(palette::darkGrey());
    note->setAlignment(TextAlignment::Center);
    page->addSubview(note);
    showCampaignTexts();
}

void InvitationScreen::buildPage2(const Ref<View> &page)
{
    Toolkit &kit = m_screen.kit;
    const double W = m_screen.screen.screenWidth;
    const double H = m_screen.screen.screenHeight;
    // The circle is centred a quarter of the screen height down, and the analysis text goes 20
    // points under it.
    m_loopCircle = kit.centredHalfSizeImage(QStringLiteral("busycircle.png"), H / 4);
    m_loopCircle->setName(QStringLiteral("loopCircle"));
    page->addSubview(m_loopCircle);
    // The circle cannot turn in this toolkit; a spinner in its middle shows the work going on.
    auto spinner = ActivityIndicator::create(ActivityIndicator::Style::Gray);
    spinner->setCenter(m_loopCircle->frame().center());
    spinner->startAnimating();
    page->addSubview(spinner);
    m_analyzeLabel = staticText(QRectF((W - 300) / 2, m_loopCircle->frame().bottom() + 20, 300, 150),
        m_campaign.chosen().screen2Ingress, 13);
    m_analyzeLabel->setName(QStringLiteral("analyzeLabel"));
    page->addSubview(m_analyzeLabel);
}

void InvitationScreen::showCampaignTexts()
{
    // Nothing is filled while the screen is closed, including the panel's text.
    if (!m_verveView)
        return;
    const CampaignVariant &texts = m_campaign.chosen();
    const double W = m_screen.screen.screenWidth;
    const Image &picture = m_campaign.screen1Img();
    // The image is shown at half its pixel size. A null image gives a zero size, which puts an
    // empty frame at the horizontal centre.
    const QSizeF size = picture.isNull() ? QSizeF() : picture.size() / 2;
    m_picture->setImage(picture);
    // At half its size, but never wider than the page less 10 points a side: on a narrow screen the picture
    // otherwise ran from edge to edge while wider screens showed it inset.
    const double scale = size.width() > W - 20 ? (W - 20) / size.width() : 1.0;
    m_picture->setFrame(QRectF(
        (W - size.width() * scale) / 2, m_picture->frame().y(), size.width() * scale, size.height() * scale));
    m_boldLabel->setText(texts.screen1Header);
    // Each text is placed from the one above it: the header 15 points under the picture, and the
    // ingress 5 under the header.
    m_boldLabel->setY(m_picture->frame().bottom() + 15);
    m_vCardText->setText(texts.screen1Ingress);
    m_vCardText->setY(m_boldLabel->frame().bottom() + 5);
    // These belong to later pages. They are null while buildPage1 calls this, before page 2 and
    // the contacts page exist.
    if (m_analyzeLabel)
        m_analyzeLabel->setText(texts.screen2Ingress);
    if (m_heartText) {
        m_heartText->setText(texts.screen3TopText);
        // A new heading text may change its line count, so the table is refitted.
        fitContactsHeading();
    }
    // The panel takes the new SMS text only when it is open.
    m_message.showText(texts.smsMessageText);
}

void InvitationScreen::showPage(int page)
{
    // The scroll is animated, and the offset is a whole number of screen widths.
    m_verveScroll->setContentOffset(QPointF(page * m_screen.screen.screenWidth, 0), true);
}

void InvitationScreen::askForContactsPermission(Button *sender)
{
    if (sender)
        m_screen.kit.buttonReleaseAnim(sender->ref());
    // This continues only if the same opening is still on screen. The weak token expires when the
    // screen closes, and isOpen also requires the view to be present.
    m_contacts.askForContactsPermission([this, flow = std::weak_ptr<bool>(m_flow)] {
        if (isOpen(flow))
            showAnalysisPage();
    });
}

void InvitationScreen::showAnalysisPage()
{
    // The analysis page is shown at once and the book is read half a second later, so the page is
    // on screen before the reading starts.
    m_loop.afterNamed(QStringLiteral("getPhoneNos"), 0.5, [this, flow = std::weak_ptr<bool>(m_flow)] {
        if (isOpen(flow))
            getPhoneNos();
    });
    showPage(1);
}

void InvitationScreen::getPhoneNos()
{
    switch (m_contacts.getPhoneNos()) {
    case Contacts::Reading::Unreadable:
        return; // logged; the flow stays on its analysis page
    case Contacts::Reading::NoneQualify:
        // The screen is closed before the alert is shown.
        closeVerveView(nullptr);
        m_contacts.showNoneQualify();
        return;
    case Contacts::Reading::Read:
        break;
    }
    MatchService::Call call;
    call.args = { m_member.myUser.userID };
    // All invitable contacts from the book go to the service in one field, sent with the member's
    // user id.
    call.fields = { { QStringLiteral("numbers"), PhoneNumbers::numberList(m_contacts.list().people()) } };
    const std::weak_ptr<bool> flow = m_flow;
    m_service.send(
        Endpoint::Recruitment1, call,
        [this, flow](const HttpResponse &response) {
            if (isOpen(flow))
                numbersSuccess(response);
        },
        [this, flow](const HttpError &error) {
            qCWarning(lcInvitation).noquote() << "contact analysis failed:" << error.message;
            if (isOpen(flow))
                numbersFailed();
        });
}

bool InvitationScreen::isSuccess(const QString &answer)
{
    // Upper-casing lets "Success" match. The first occurrence must start before index 1000, so
    // "SUCCESS" first appearing at 1200 counts as failure, as does no occurrence (-1).
    const qsizetype at = answer.toUpper().indexOf(QStringLiteral("SUCCESS"));
    return at >= 0 && at < 1000;
}

void InvitationScreen::numbersSuccess(const HttpResponse &response)
{
    // A body that is not a JSON object yields an empty object. So a missing or non-string "data"
    // ends the same way: the screen closes and the start of the answer is shown.
    const QJsonValue data = QJsonDocument::fromJson(response.body).object().value(QStringLiteral("data"));
    if (!data.isString()) {
        closeVerveView(nullptr);
        m_alerts.show(QStringLiteral("Ingen kvalifiserte kontakter"),
            QStringLiteral("Serverrespons: %1").arg(shownAnswer(response.text())), QStringLiteral("OK"));
        return;
    }
    // The comma-separated list is split, so "111,222" becomes two entries. Only matching contacts
    // are kept, and all ticks are cleared.
    m_contacts.list().narrowTo(data.toString().split(u','));
    showContactsPage();
}

void InvitationScreen::numbersFailed()
{
    closeVerveView(nullptr);
    m_alerts.show(QStringLiteral("Noe gikk galt"),
        QStringLiteral("Noe gikk galt under analysering av kontaktene dine. Vennligst prøv igjen senere."),
        QStringLiteral("OK"));
}

void InvitationScreen::showContactsPage()
{
    Toolkit &kit = m_screen.kit;
    const double W = m_screen.screen.screenWidth;
    const double H = m_screen.screen.screenHeight;
    // The third page is created only now, at x 2W in the three-page-wide scroll content.
    auto page = View::create(QRectF(2 * W, 0, W, H - kBarHeight));
    m_verveScroll->addSubview(page);
    m_heartText = staticText(QRectF(10, 0, W - 20, 70), m_campaign.chosen().screen3TopText, 14);
    m_heartText->setName(QStringLiteral("heartText"));
    m_heartText->setUserInteractionEnabled(false);
    page->addSubview(m_heartText);

    // The table starts 70 points down, under a 70-point heading. fitContactsHeading then shrinks
    // the heading to its text and moves the table's top up to it.
    m_contactsTable = TableView::create(QRectF(0, 70, W, H - 200));
    m_contactsTable->setName(QStringLiteral("contactsTable"));
    m_contactsTable->setAccessibilityLabel(QStringLiteral("Kontakter"));
    m_contactsTable->setBackgroundColor(Qt::transparent);
    m_contactsTable->setSectionIndexBackgroundColor(Qt::transparent);
    m_contactsTable->setRowHeight(80);
    buildContactsTable(70);
    page->addSubview(m_contactsTable);
    fitContactsHeading();

    // "Neste" is added to the screen view rather than the page, 60 points above the screen's
    // bottom, so it does not move with the scrolling pages.
    auto next = fullWidthButton(kit, QStringLiteral("Neste"), H - 60, W, fonts::ubuntuLight(15));
    next->setName(QStringLiteral("nesteButton"));
    next->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonPressAnim(b.ref()); });
    next->addTarget(ControlEvent::TouchUpInside, [this, &kit](Control &b) {
        kit.buttonReleaseAnim(b.ref());
        startCompleteVerving();
    });
    m_verveView->addSubview(next);
    // The title shows the tick count before the table is loaded, and then the contacts page slides
    // in.
    updateNumberOfSelected();
    m_contactsTable->reloadData();
    showPage(2);
}

void InvitationScreen::buildContactsTable(double)
{
    TableView &table = *m_contactsTable;
    const ContactList &list = m_contacts.list();
    // The table reads the list through a reference to the object held by m_contacts. getPhoneNos
    // assigns a new list into that same object, so the reference stays valid.
    table.numberOfSections = [&list] { return int(list.sectionKeys().size()); };
    table.numberOfRows = [&list](int section) { return int(list.rowCount(section)); };
    table.titleForHeader = [&list](int section) { return list.sectionKeys().value(section); };
    table.sectionIndexTitles = [&list] { return list.sectionKeys(); };
    // The index titles are the section keys themselves, so an index entry's position is its
    // section.
    table.sectionForIndexTitle = [](const QString &, int index) { return index; };
    table.heightForRow = [](const IndexPath &) { return 80.0; };
    table.cellForRow = [this, &list](TableView &view, const IndexPath &path) {
        Ref<TableViewCell> cell = view.dequeueReusableCell(QStringLiteral("contact"));
        if (!cell)
            cell = TableViewCell::create(QStringLiteral("contact"));
        // A reused cell still holds the views of its previous contact. They are removed from a
        // copy of the subview list, since removing them changes the list being walked.
        for (const Ref<View> &old : std::vector<Ref<View>>(cell->contentView()->subviews()))
            old->removeFromSuperview();
        cell->setBackgroundColor(Qt::transparent);
        const Person &person = list.contact(path.section, path.row);
        const double W = view.frame().width();
        Toolkit &kit = m_screen.kit;
        cell->contentView()->addSubview(
            ImageView::create(kit.image(QStringLiteral("profilebutton.png")), QRectF(10, 20, 40, 40)));
        auto name = Label::create(
            QRectF(60, 20, W - 120, 16), QStringLiteral("%1 %2").arg(person.firstName, person.lastName));
        name->setFont(fonts::ubuntuLight(14));
        name->setTextColor(palette::darkGrey());
        cell->contentView()->addSubview(name);
        auto mobile
            = Label::create(QRectF(60, 35, W - 120, 14), QStringLiteral("mobil: %1").arg(person.phoneNo));
        mobile->setFont(fonts::ubuntuLight(10));
        mobile->setTextColor(palette::captionGrey());
        cell->contentView()->addSubview(mobile);
        // An empty ring for a contact not ticked; a ticked one fills it with a tick. The ring is the only
        // mark: the platform's check mark beside it fell on the ring and under the section index.
        const QString ring = person.checked ? QStringLiteral("checkmarkcircle.png")
                                            : QStringLiteral("matchprofilecircle.png");
        // The ring is 30 points wide and ends 23 points in from the right edge of the table.
        cell->contentView()->addSubview(ImageView::create(kit.image(ring), QRectF(W - 53, 25, 30, 30)));
        cell->setAccessoryType(TableViewCell::Accessory::None);
        return cell;
    };
    table.didSelectRow = [this](TableView &view, const IndexPath &path) {
        // The title changes only when the tick was taken. The table reloads either way, so a
        // refused tick leaves its ring unchanged.
        if (m_contacts.didSelect(path.section, path.row))
            updateNumberOfSelected();
        view.reloadData();
    };
}

void InvitationScreen::fitContactsHeading()
{
    if (!m_heartText || !m_contactsTable)
        return;
    // The text above the contacts takes the height its lines need (at most 70 points), and the list starts
    // under it: a one-line text left 60 points of empty page above the first contact.
    const double width = m_heartText->frame().width();
    // For example, a one-line text measuring 18.4 points high becomes 19, so the table moves from
    // y 70 to y 19 and grows by 51 points.
    const double height = std::min(70.0, std::ceil(m_heartText->sizeThatFits(QSizeF(width, 10000)).height()));
    m_heartText->setSize(QSizeF(width, height));
    // The table's bottom is kept, so only its top follows the heading. A refit after new texts
    // works from the current frame.
    const double bottom = m_contactsTable->frame().bottom();
    m_contactsTable->setFrame(QRectF(0, height, m_contactsTable->frame().width(), bottom - height));
}

void InvitationScreen::updateNumberOfSelected()
{
    if (m_titleLabel)
        m_titleLabel->setText(m_contacts.list().title());
}

void InvitationScreen::startCompleteVerving()
{
    // This does nothing when the screen is closed or the panel is already up.
    if (!m_verveView || m_message.isOpen())
        return;
    if (m_contacts.list().checkedCount() == 0) {
        m_alerts.show(QStringLiteral("Ingen venner valgt"),
            QStringLiteral("Du må velge minst 1 kontakt fra listen for å kunne gå videre"),
            QStringLiteral("OK"));
        return;
    }
    // "Fullfør" hands the edited message to sendInvitations.
    m_message.open(
        m_campaign.chosen().smsMessageText, [this](const QString &message) { sendInvitations(message); });
}

void InvitationScreen::sendInvitations(const QString &message)
{
    // The ticked numbers are collected before the own number is checked. checkOwnNumber may
    // rewrite myUser.phoneNo, which is read below for the request.
    const QString numbers = PhoneNumbers::numberList(m_contacts.list().checkedPeople());
    if (!m_contacts.checkOwnNumber()) {
        // checkOwnNumber has already shown its alert, so the screen only closes.
        closeVerveView(nullptr);
        return;
    }
    const MemberLists &s = m_member;
    const std::weak_ptr<bool> flow = m_flow;
    m_service.send(
        Endpoint::Recruitment2, { s.myUser.userID, s.myUser.phoneNo, numbers, message },
        [this, flow](const HttpResponse &response) {
            const QString text = response.text();
            // The success check runs on the full text, while the alert shows only its start.
            if (!flow.expired())
                sendRecruitmentDone(isSuccess(text), text);
        },
        [this, flow](const HttpError &error) {
            qCWarning(lcInvitation).noquote() << "sending the invitations failed:" << error.message;
            if (!flow.expired())
                sendRecruitmentDone(false, {});
        });
    // The busy overlay goes up after the request is issued and comes down in sendRecruitmentDone.
    m_busy.showBigAI(QStringLiteral("Sender verveinfo"));
}

void InvitationScreen::sendRecruitmentDone(bool success, const QString &answer)
{
    m_busy.hideBigAI();
    // The screen closes before the alert, whatever the outcome.
    closeVerveView(nullptr);
    if (success) {
        const CampaignVariant &texts = m_campaign.chosen();
        m_alerts.show(texts.alertBoxTitle, texts.alertBoxText, QStringLiteral("OK"));
    } else if (!answer.isNull()) {
        m_alerts.show(QStringLiteral("Noe gikk galt"),
            QStringLiteral("Noe gikk galt under verving. Vennligst prøv igjen senere. [%1]")
                .arg(shownAnswer(answer)),
            QStringLiteral("OK"));
    } else {
        m_alerts.show(QStringLiteral("Noe gikk galt"),
            QStringLiteral("Noe gikk galt under verving. Vennligst prøv igjen senere."),
            QStringLiteral("OK"));
    }
}

void InvitationScreen::closeVerveView(Button *sender)
{
    // These run even when the screen is already closed: the campaign texts are fetched again and
    // the current section is stored.
    m_campaign.getRecTexts();
    m_navigator.storeLastSection(m_navigator.section());
    if (sender)
        m_screen.kit.buttonReleaseAnim(sender->ref());
    if (!m_verveView)
        return;
    if (m_message.isOpen())
        m_message.cancelCompleteVerving();
    const Ref<View> view = m_verveView;
    m_flow.reset(); // answers still on their way find the flow closed
    m_screen.kit.animator().animate(
        kSlideSeconds, [&](AnimationChanges &c) { c.setY(view, m_screen.screen.screenHeight); });
    // After the 0.3-second slide, the views are cleared only if m_verveView is still the view that
    // slid away.
    m_loop.afterNamed(QStringLiteral("clearVerveView"), 0.31, [this, weak = WeakRef<View>(view)] {
        if (weak.lock() == m_verveView)
            clearVerveView();
    });
}

void InvitationScreen::clearVerveView()
{
    if (!m_verveView)
        return;
    // Animations on the view are stopped before it is detached, and every reference to the
    // screen's views is dropped. m_flow was already reset in closeVerveView.
    m_screen.kit.animator().removeAllAnimations(*m_verveView);
    m_verveView->removeFromSuperview();
    m_verveView.reset();
    m_verveScroll.reset();
    m_titleLabel.reset();
    m_boldLabel.reset();
    m_vCardText.reset();
    m_picture.reset();
    m_loopCircle.reset();
    m_analyzeLabel.reset();
    m_heartText.reset();
    m_contactsTable.reset();
}

void InvitationScreen::doStartVerving()
{
    // The button opens the screen from any section, and the section stays what it was.
    Navigator &nav = m_navigator;
    const Section section = nav.section();
    // startVerving opens only at Home, so the section is set to Home for the call and restored
    // after it. Meanwhile startVerving stores Recruiting as the last section.
    nav.setSection(Section::Home);
    startVerving();
    nav.setSection(section);
}

} // namespace vk
