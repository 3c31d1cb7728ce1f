// The chat screen.
#include "app/chat/ChatScreen.h"

#include "app/chat/ChatConversation.h"
#include "app/model/MemberLists.h"
#include "app/model/Persistence.h"
#include "app/model/ScreenState.h"
#include "app/service/Settings.h"
#include "app/shell/Fonts.h"
#include "app/shell/Navigator.h"
#include "app/shell/Palette.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/core/RunLoop.h"
#include "platform/text/FontBook.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <QLoggingCategory>
#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcChat)

namespace vk {

namespace {
constexpr double kTopBar = 70;
constexpr double kInputRow = 56;
constexpr double kMinimumBubble = 40;
const QString kClearName = QStringLiteral("clearChatView");
const Font kBubbleFont = fonts::helveticaLight(14);
const Font kTitleFont = fonts::latoRegular(18);
} // namespace

ChatScreen::ChatScreen(ScreenKit screen, RunLoop &loop, Navigator &navigator, MemberLists &member,
    Persistence &persistence, MatchService &service, const Settings &settings, Analytics &analytics,
    DeviceRegistration &device)
    : m_screen(screen)
    , m_loop(loop)
    , m_navigator(navigator)
    , m_member(member)
    , m_persistence(persistence)
    , m_pictures(screen.kit, service, settings.memberSiteLiveBase)
    , m_conversation(std::make_unique<ChatConversation>(
          loop, navigator, member, service, persistence, analytics, device))
{
    m_conversation->changed.connect([this] { populateMessages(); });
}

ChatScreen::~ChatScreen() = default;

// --- opening --------------------------------------------------------------------------------------------

void ChatScreen::observeKeyboard(const char *handler)
{
    Screen &screen = m_screen.kit.screen();
    if (m_keyboardObserver)
        screen.keyboardDidShow.disconnect(m_keyboardObserver);
    // One-shot: the first keyboard-did-show lays the chat out, later ones leave it alone.
    m_keyboardObserver = screen.keyboardDidShow.connect([this, handler, &screen](const QRectF &frame) {
        screen.keyboardDidShow.disconnect(m_keyboardObserver);
        m_keyboardObserver = 0;
        qCDebug(lcChat) << handler << "keyboard height" << frame.height();
        setUpChatView(frame);
    });
}

void ChatScreen::showChatFromMatch()
{
    const ScreenState &s = m_screen.screen;
    observeKeyboard("keyboardHeight:");
    opened();
    m_navigator.setSection(Section::ChatFromMatch);
    m_conversation->open();
    buildScreen(Entry::FromMatch, QPointF(0, s.screenHeight));
    m_screen.kit.animator().animate(
        0.3, [&](AnimationChanges &c) { c.setY(m_chatView, 0); }, [this](bool) { coveredMatchScreen(); });
}

void ChatScreen::gotoChatFromMatches(const QString &matchID)
{
    MemberLists &s = m_member;
    const auto it = std::find_if(
        s.myMatches.begin(), s.myMatches.end(), [&](const MyMatch &m) { return m.matchID == matchID; });
    if (it == s.myMatches.end())
        return;
    observeKeyboard("keyboardHeight2:");
    matchRead(matchID);
    m_navigator.setSection(Section::ChatFromMatches);
    s.currChatUserID = it->userID2 == s.myUser.userID ? it->userID1 : it->userID2;
    s.currMatchName = it->displayName;
    it->newMessages = 0;
    s.currMatch = *it;
    m_persistence.saveLoginInfo();
    m_conversation->open(matchID);
    showChatFromMatches();
}

void ChatScreen::showChatFromMatches()
{
    const ScreenState &s = m_screen.screen;
    opened();
    m_navigator.setSection(Section::ChatFromMatches);
    buildScreen(Entry::FromGrid, QPointF(s.screenWidth, 0));
    m_screen.kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setX(m_chatView, 0); });
    slidingOverGrid();
}

// --- the screen -----------------------------------------------------------------------------------------

void ChatScreen::buildScreen(Entry entry, const QPointF &origin)
{
    const ScreenState &s = m_screen.screen;
    m_loop.cancelNamed(kClearName);
    m_bubbleSizes.clear();
    if (m_chatView)
        m_chatView->removeFromSuperview();
    m_chatView = View::create(QRectF(origin, QSizeF(s.screenWidth, s.screenHeight)));
    m_chatView->setName(QStringLiteral("chatView"));
    m_chatView->setBackgroundPattern(QStringLiteral("mainback.png"));
    m_chatScrollView.reset();
    m_screen.root->addSubview(m_chatView);
    buildHeader(entry);
    buildInputRow();
}

void ChatScreen::buildHeader(Entry entry)
{
    const MemberLists &s = m_member;
    const double W = m_screen.screen.screenWidth;
    Toolkit &kit = m_screen.kit;
    auto bar = kit.generateTopBar(s.currMatchName);
    bar->setName(QStringLiteral("chatTopBar"));
    m_chatView->addSubview(bar);

    const double titleWidth = std::ceil(FontBook::measure(s.currMatchName, kTitleFont, 10000, 1).width());
    const double pictureX = W / 2 - titleWidth / 2 - 45;
    auto picture = ImageView::create(Image(), QRectF(pictureX, 20, 40, 40));
    picture->setName(QStringLiteral("chatPartnerPicture"));
    picture->setAccessibilityLabel(QStringLiteral("Profilbilde av %1").arg(s.currMatch.displayName));
    picture->setContentMode(ContentMode::AspectFill);
    picture->setClipsToBounds(true);
    picture->setCornerRadius(20);
    picture->setAlpha(0);
    bar->addSubview(picture);
    m_pictures.load(picture, s.currMatch.profilePic, MatchPicture::Use::ChatHeader);

    auto profile = Button::create(QRectF(pictureX, 20, 500, 40));
    profile->setName(QStringLiteral("chatProfileButton"));
    profile->setAccessibilityLabel(QStringLiteral("Profil"));
    profile->addTarget(ControlEvent::TouchUpInside, [this](Control &) { partnerProfileAsked(); });
    bar->addSubview(profile);

    auto pressed = [&kit](Control &b) { kit.buttonReleaseAnim(b.ref()); };
    if (entry == Entry::FromMatch) {
        const QSizeF size = kit.halfSize(QStringLiteral("closebutton.png"));
        auto close
            = kit.halfSizeImageButton(QStringLiteral("closebutton.png"), QPointF(W - size.width() + 10, 5));
        close->setName(QStringLiteral("closeChatButton"));
        close->setAccessibilityLabel(QStringLiteral("Lukk"));
        close->setCancel(true);
        auto area = Button::create(QRectF(W - 45, 35, 40, 40));
        area->setName(QStringLiteral("closeChatArea"));
        area->setAccessibilityRole(AccessibleRole::None); // more room for the finger; the button is named
        for (const Ref<Button> &b : { close, area }) {
            b->addTarget(ControlEvent::TouchDown, pressed);
            b->addTarget(ControlEvent::TouchUpInside, [this](Control &c) { closeChatView(c.ref()); });
        }
        bar->addSubview(area);
        bar->addSubview(close);
    } else {
        auto back = kit.halfSizeImageButton(QStringLiteral("backbutton.png"), QPointF(-15, 5));
        back->setName(QStringLiteral("chatBackButton"));
        back->setAccessibilityLabel(QStringLiteral("Tilbake"));
        back->setCancel(true);
        back->addTarget(ControlEvent::TouchUpInside, [this](Control &) { goBackFromChatView(); });
        auto area = Button::create(QRectF(0, 35, 40, 40));
        area->setName(QStringLiteral("chatBackArea"));
        area->setAccessibilityRole(AccessibleRole::None); // more room for the finger; the button is named
        area->addTarget(ControlEvent::TouchDown, pressed);
        area->addTarget(ControlEvent::TouchUpInside, [this](Control &) { goBackFromChatView(); });
        bar->addSubview(back);
        bar->addSubview(area);
    }
}

void ChatScreen::buildInputRow()
{
    const ScreenState &s = m_screen.screen;
    m_chatMessageText = TextField::create(QRectF(8, s.screenHeight + 8, s.screenWidth - 86, 40));
    m_chatMessageText->setName(QStringLiteral("chatMessageText"));
    m_chatMessageText->setReturnKeyType(ReturnKeyType::Send);
    m_chatMessageText->onShouldReturn = [this](TextField &) {
        sendMessage();
        return false;
    };
    m_chatView->addSubview(m_chatMessageText);

    m_sendChatMessageButton = Button::create(QRectF(s.screenWidth - 70, s.screenHeight + 8, 60, 40));
    m_sendChatMessageButton->setName(QStringLiteral("sendChatMessageButton"));
    m_sendChatMessageButton->setTitle(QStringLiteral("Send"));
    m_sendChatMessageButton->setTitleFont(fonts::latoBold(16));
    // The darker green: 42C476 on the light grey row was 2.0:1, short of 3:1 even for this bold title.
    m_sendChatMessageButton->setTitleColor(palette::buttonGreen());
    m_sendChatMessageButton->setTitleColor(
        Toolkit::colorWithHexString(QStringLiteral("7CD09B")), ControlState::Highlighted);
    m_sendChatMessageButton->setAlpha(0);
    m_sendChatMessageButton->addTarget(ControlEvent::TouchUpInside, [this](Control &) { sendMessage(); });
    m_chatView->addSubview(m_sendChatMessageButton);

    // The keyboard comes up with the focus; a field that held it already would keep the keyboard up
    // without a new did-show, so the focus is taken from it first.
    m_screen.kit.screen().setFirstResponder(nullptr);
    m_chatMessageText->becomeFirstResponder();
}

void ChatScreen::setUpChatView(const QRectF &keyboardFrame)
{
    if (!m_chatView)
        return;
    const ScreenState &s = m_screen.screen;
    const double W = s.screenWidth;
    const double area = s.screenHeight - keyboardFrame.height() - kTopBar - kInputRow;
    if (m_chatScrollView)
        m_chatScrollView->removeFromSuperview();
    m_chatScrollView = ScrollView::create(QRectF(0, kTopBar, W, area));
    m_chatScrollView->setName(QStringLiteral("chatScrollView"));
    m_chatScrollView->setBackgroundColor(Qt::white);
    m_chatView->addSubview(m_chatScrollView);

    const double bottom = kTopBar + area;
    m_chatMessageText->setFrame(QRectF(8, bottom + 8, W - 86, 40));
    m_chatMessageText->setBorder(0.5, Qt::lightGray);
    m_chatMessageText->setPlaceholder(QStringLiteral("melding"));
    m_chatMessageText->setBackgroundColor(Qt::white);
    m_chatMessageText->setFont(fonts::helveticaLight(14));
    m_chatMessageText->setTextColor(palette::darkGrey());
    m_chatMessageText->setLeftView(View::create(QRectF(0, 0, 5, 40)));
    m_sendChatMessageButton->setFrame(QRectF(W - 70, bottom + 8, 60, 40));
    m_sendChatMessageButton->setAlpha(1);
    m_conversation->startRefresh();
}

// --- bubbles --------------------------------------------------------------------------------------------

void ChatScreen::populateMessages()
{
    if (!m_chatScrollView)
        return;
    for (const Ref<View> &v : std::vector<Ref<View>>(m_chatScrollView->subviews()))
        v->removeFromSuperview();
    const QString &me = m_member.myUser.userID;
    const double A = m_chatScrollView->frame().height();
    // The first bubble starts one area-height down, so a short conversation ends at the bottom once scrolled.
    double y = A;
    for (const ChatMessage &m : m_conversation->messagesArray())
        y = addBubble(m.msg, m.fromID == me, false, y);
    for (const ChatConversation::Outgoing &o : m_conversation->outbox()) {
        y = addBubble(o.message.msg, true, o.failed, y);
        if (o.failed) {
            const quint64 id = o.id;
            const double width = m_screen.screen.screenWidth - 16;
            auto resend = Button::create(QRectF(8, y - 4, width, 20));
            resend->setName(QStringLiteral("resendMessageButton"));
            const QString title = QStringLiteral("Ikke sendt. Trykk for å sende på nytt.");
            const Font font = fonts::helveticaLight(12);
            resend->setTitle(title);
            resend->setTitleFont(font);
            resend->setTitleColor(palette::warningRed());
            resend->setContentHorizontalAlignment(HorizontalAlignment::Right);
            // A red "!" in front of the line, so the mark does not rest on colour alone.
            const double textWidth = std::ceil(FontBook::measure(title, font, 0, 1).width());
            auto icon = Label::create(QRectF(width - textWidth - 20, 2, 16, 16), QStringLiteral("!"));
            icon->setName(QStringLiteral("resendMessageIcon"));
            icon->setFont(fonts::helveticaBold(12));
            icon->setTextColor(Qt::white);
            icon->setAlignment(TextAlignment::Center);
            icon->setBackgroundColor(palette::warningRed());
            icon->setCornerRadius(8);
            icon->setUserInteractionEnabled(false);
            resend->addSubview(icon);
            resend->addTarget(
                ControlEvent::TouchUpInside, [this, id](Control &) { m_conversation->resend(id); });
            m_chatScrollView->addSubview(resend);
            y += 20;
        }
    }
    m_chatScrollView->setContentSize(QSizeF(m_screen.screen.screenWidth, y));
    m_chatScrollView->setContentOffset(QPointF(0, y + 10 - A), true);
}

double ChatScreen::addBubble(const QString &text, bool own, bool failed, double y)
{
    const double W = m_screen.screen.screenWidth;
    auto bubble = TextView::create(QRectF(8, y + 8, W - 30, 40));
    bubble->setName(own ? QStringLiteral("ownBubble") : QStringLiteral("partnerBubble"));
    bubble->setEditable(false);
    bubble->setText(text);
    bubble->setFont(kBubbleFont);
    bubble->setTextAlignment(TextAlignment::Center);
    bubble->setCornerRadius(15);
    // Shrunk or grown to its text, never narrower than a round 40 points.
    const EdgeInsets &in = bubble->textInsets();
    // The refresh redraws every bubble every 5 s; measuring the same texts again dominated it.
    const double textWidth = W - 30 - in.left - in.right;
    auto known = m_bubbleSizes.constFind(text);
    if (known == m_bubbleSizes.cend())
        known = m_bubbleSizes.insert(text, FontBook::measure(text, kBubbleFont, textWidth, 0));
    const QSizeF fit = *known;
    const double width = std::max(kMinimumBubble, fit.width() + in.left + in.right);
    const double height = fit.height() + in.top + in.bottom;
    bubble->setFrame(QRectF(8, y + 8, width, height));
    if (own) {
        bubble->setX(W - width - 8);
        bubble->setBackgroundColor(palette::ownBubble());
        bubble->setTextColor(Qt::white);
    } else {
        bubble->setBackgroundColor(Toolkit::colorWithHexString(QStringLiteral("E7E7E7")));
        bubble->setTextColor(Qt::black);
    }
    if (failed) {
        // Marked by a red outline and the line under it; faded, white on light blue would not read.
        bubble->setBorder(2, palette::warningRed());
    }
    m_chatScrollView->addSubview(bubble);
    return y + height + 10;
}

void ChatScreen::sendMessage()
{
    if (!m_chatMessageText)
        return;
    const QString text = m_chatMessageText->text();
    if (!text.isEmpty())
        m_chatMessageText->setText(QString());
    m_conversation->sendMessage(text);
}

// --- closing --------------------------------------------------------------------------------------------

void ChatScreen::goBackFromChatView()
{
    const ScreenState &s = m_screen.screen;
    // Back at the grid the conversation is out of sight: its refresh ends here.
    m_conversation->stopRefresh();
    m_screen.kit.animator().animate(0.3, [&](AnimationChanges &c) {
        if (m_chatView)
            c.setX(m_chatView, s.screenWidth);
    });
    slidingOffGrid();
    if (m_chatView)
        m_chatView->endEditing();
    m_loop.afterNamed(kClearName, 0.31, [this] { clearChatView(); });
}

void ChatScreen::closeChatView(const Ref<View> &button)
{
    const ScreenState &s = m_screen.screen;
    m_navigator.setViewMode(ViewMode::Match);
    m_navigator.setSection(Section::Matches);
    m_conversation->stopRefresh();
    if (button)
        m_screen.kit.buttonReleaseAnim(button);
    if (!m_chatView)
        return;
    m_chatView->endEditing();
    const Ref<View> view = m_chatView;
    m_screen.kit.animator().animate(
        0.3, [&](AnimationChanges &c) { c.setY(view, s.screenHeight); },
        [this, view](bool) {
            if (view == m_chatView)
                clearChatView();
        });
}

void ChatScreen::resumeTyping()
{
    if (m_chatMessageText)
        m_chatMessageText->becomeFirstResponder();
}

void ChatScreen::clearChatView()
{
    if (m_chatView)
        m_chatView->removeFromSuperview();
    m_chatView.reset();
    m_chatScrollView.reset();
    m_chatMessageText.reset();
    m_sendChatMessageButton.reset();
}

} // namespace vk
