// The recruits' history and rewards.
#include "app/recruitment/RecruitHistory.h"

#include "app/model/MemberLists.h"
#include "app/model/ScreenState.h"
#include "app/recruitment/CampaignTexts.h"
#include "app/recruitment/RecruitmentsAnswer.h"
#include "app/service/MatchService.h"
#include "app/shell/Alerts.h"
#include "app/shell/Fonts.h"
#include "app/shell/Navigator.h"
#include "app/shell/Palette.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/core/RunLoop.h"
#include "platform/text/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

#include <QLoggingCategory>
#include <QTimeZone>

namespace vk {

namespace {

Q_LOGGING_CATEGORY(lcRecruits, "vk.recruits")

constexpr double kBarHeight = 70;
constexpr double kSlideSeconds = 0.3;
// Builds a label of first and last name joined by one space, in 14-point Lato and the button
// green. Both the news rows and the history cells use it.
Ref<Label> greenName(const Person &person, const QRectF &frame)
{
    auto name = Label::create(frame, QStringLiteral("%1 %2").arg(person.firstName, person.lastName));
    name->setFont(fonts::latoRegular(14));
    name->setTextColor(palette::buttonGreen());
    return name;
}

// The bar's title kept clear of the buttons at its ends (`side` points each), on two lines if it must: a
// long title at full width ran under the close button on narrow screens.
void fitTitleBetween(View &bar, double side)
{
    // Only direct subviews of the bar that are named "topBarTitle" are moved. With side 50 on a
    // 375-point bar, the title spans x 50 to 325, 275 points wide.
    for (const Ref<View> &sub : bar.subviews()) {
        if (auto *title = dynamic_cast<Label *>(sub.get()); title && title->name() == "topBarTitle") {
            title->setFrame(
                QRectF(side, title->frame().y(), bar.frame().width() - 2 * side, title->frame().height()));
            title->setNumberOfLines(2);
        }
    }
}

} // namespace

QString RecruitHistory::newsText(qsizetype n, int total, int required, const QString &successMsg)
{
    // The singular sentence is used only when n is exactly 1; zero and every other count take the
    // plural.
    const QString first = n == 1
        ? QStringLiteral("Flott! Du har vervet %1 person siden sist sjekk!").arg(n)
        : QStringLiteral("Flott! Du har vervet %1 personer siden sist sjekk!").arg(n);
    // With n 2, total 3 and required 5, the second line says 2 are left. Once total reaches
    // required, the campaign's success message replaces it.
    if (total < required)
        return first
            + QStringLiteral("\nNå gjenstår bare %1 stk. før du vinner vervepremien").arg(required - total);
    return first + u'\n' + successMsg;
}

bool RecruitHistory::ensureUserId()
{
    // Only a null id fails; an empty but non-null id passes.
    return !m_member.myUser.userID.isNull();
}

void RecruitHistory::scheduleCheck(double seconds)
{
    // stopChecking cancels by this same name, so both must use the identical string.
    m_loop.afterNamed(QStringLiteral("getRecruitments"), seconds, [this] { getRecruitments(); });
}

void RecruitHistory::startChecking()
{
    scheduleCheck(kFirstCheckDelay);
}

void RecruitHistory::stopChecking()
{
    m_loop.cancelNamed(QStringLiteral("getRecruitments"));
}

void RecruitHistory::getRecruitments()
{
    // m_isGetting stops overlapping checks. It is cleared when the id is missing, and again in
    // checkAnswered or checkFailed.
    if (m_isGetting)
        return;
    m_isGetting = true;
    // Without an id nothing is sent and no next check is scheduled, so the cycle stops here.
    if (!ensureUserId()) {
        m_isGetting = false;
        mustSignInAgain();
        return;
    }
    // Each callback holds a weak copy of m_alive. Once this object is destroyed, its shared_ptr is
    // released and the copy expires, so the callback leaves `this` alone. The failure warning is
    // still logged in that case.
    m_service.send(
        Endpoint::GetRecruitments, { m_member.myUser.userID },
        [this, alive = std::weak_ptr<bool>(m_alive)](const HttpResponse &response) {
            if (!alive.expired())
                checkAnswered(response.body);
        },
        [this, alive = std::weak_ptr<bool>(m_alive)](const HttpError &error) {
            qCWarning(lcRecruits).noquote() << "recruitment check failed:" << error.message;
            if (!alive.expired())
                checkFailed();
        });
}

void RecruitHistory::checkAnswered(const QByteArray &body)
{
    m_isGetting = false;
    RecruitmentsAnswer answer = RecruitmentsAnswer::read(body);
    // The answer replaces the stored recruits rather than adding to them.
    m_recruitments = std::move(answer.recruits);
    m_total = answer.total;
    if (m_isShowing)
        return;
    // While the news screen is up no hourly check runs; closing it schedules the next one.
    if (m_recruitments.isEmpty())
        scheduleCheck(kCheckInterval);
    else
        showRecruitView();
}

void RecruitHistory::checkFailed()
{
    m_isGetting = false;
    // A failed check does not end the cycle: the next one comes an hour later, as after an answer.
    if (!m_isShowing)
        scheduleCheck(kCheckInterval);
}

void RecruitHistory::showRecruitView()
{
    // The flag is set before anything is built, so a check that answers meanwhile neither
    // schedules another check nor opens a second screen. It stays set until the service answers
    // SetShownRecruitments after closing.
    m_isShowing = true;
    // A news view left from before is taken off the root before the new one is made.
    if (m_recruitView)
        m_recruitView->removeFromSuperview();
    Toolkit &kit = m_screen.kit;
    const double W = m_screen.screen.screenWidth;
    const double H = m_screen.screen.screenHeight;
    // The view starts one screen height down, off screen, and the animation at the end slides its
    // y to 0.
    m_recruitView = View::create(QRectF(0, H, W, H));
    m_recruitView->setName(QStringLiteral("recruitView"));
    m_recruitView->setBackgroundColor(Toolkit::colorWithHexString(QStringLiteral("F0F0F0")));

    auto bar = kit.generateTopBar(QStringLiteral("Gratulerer - du har vervet noen!"));
    bar->setUserInteractionEnabled(true);
    const QSizeF closeSize = kit.halfSize(QStringLiteral("closebutton.png"));
    auto close
        = kit.halfSizeImageButton(QStringLiteral("closebutton.png"), QPointF(W - closeSize.width() + 10, 5));
    close->setName(QStringLiteral("recruitCloseButton"));
    close->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonReleaseAnim(b.ref()); });
    close->addTarget(
        ControlEvent::TouchUpInside, [this](Control &b) { closeRecruitView(static_cast<Button *>(&b)); });
    bar->addSubview(close);
    // side is the close button's width less 10, so the title's right edge, W - side, equals the
    // button's x. With a 60-point button on a 375-point screen, both are at 325.
    fitTitleBetween(*bar, closeSize.width() - 10);
    m_recruitView->addSubview(bar);

    const CampaignVariant &campaign = m_campaign.chosen();
    // n is the number of recruits in this answer, total is the service's count, and the campaign's
    // minimumReq is the reward threshold.
    const QString text = newsText(m_recruitments.size(), m_total, campaign.minimumReq, campaign.successMsg);
    // 10 points in from each side, as the list below it.
    auto news = TextView::create(QRectF(10, kBarHeight + 8, W - 20, 70));
    news->setName(QStringLiteral("recruitNewsText"));
    news->setText(text);
    news->setFont(fonts::latoRegular(14));
    news->setTextColor(palette::darkGrey());
    news->setTextAlignment(TextAlignment::Center);
    news->setEditable(false);
    news->setBackgroundColor(Qt::transparent);
    news->setUserInteractionEnabled(false);
    m_recruitView->addSubview(news);

    // The heading reads the news text's bottom after that frame is set, so it sits directly
    // beneath it.
    auto heading
        = Label::create(QRectF(0, news->frame().bottom(), W, 30), QStringLiteral("Vervet siden sist"));
    heading->setFont(fonts::latoRegular(18));
    heading->setTextColor(palette::buttonGreen());
    heading->setAlignment(TextAlignment::Center);
    m_recruitView->addSubview(heading);
    // The message is saved when the screen opens, not when it closes.
    saveRecruitmentMessage(text);

    const double top = heading->frame().bottom();
    auto list = ScrollView::create(QRectF(10, top, W - 20, H - top));
    list->setName(QStringLiteral("recruitList"));
    list->setShowsVerticalScrollIndicator(false);
    // Rows are 50 high on a 51-point pitch, leaving 1-point gaps. Three recruits give a content
    // height of 153, with row tops at 0, 51 and 102.
    list->setContentSize(QSizeF(W - 20, 51.0 * double(m_recruitments.size())));
    for (qsizetype i = 0; i < m_recruitments.size(); ++i) {
        auto row = View::create(QRectF(0, 51.0 * double(i), W - 20, 50));
        row->setBackgroundColor(Qt::white);
        row->addSubview(greenName(m_recruitments[i], QRectF(10, 0, W - 90, 50)));
        row->addSubview(
            ImageView::create(kit.image(QStringLiteral("checkmarkcircle.png")), QRectF(W - 60, 10, 30, 30)));
        list->addSubview(row);
    }
    m_recruitView->addSubview(list);
    m_screen.root->addSubview(m_recruitView);
    kit.animator().animate(kSlideSeconds, [&](AnimationChanges &c) { c.setY(m_recruitView, 0); });
}

void RecruitHistory::saveRecruitmentMessage(const QString &text)
{
    // The time is formatted in UTC as year-month-day hours:minutes:seconds, followed by a literal
    // " +0000". Line breaks are stripped from the text, and the result is only logged.
    const QString date
        = m_currentTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
    m_service.send(
        Endpoint::SaveRecMessage, { m_member.myUser.userID, QString(text).remove(u'\n').remove(u'\r'), date },
        [](const HttpResponse &) { qCInfo(lcRecruits) << "Saved recruitment message"; },
        [](const HttpError &) { qCInfo(lcRecruits) << "Failed to save recruitment message"; });
}

void RecruitHistory::closeRecruitView(Button *sender)
{
    // This is scheduled before anything else, even when no news view exists. It uses
    // kAfterNewsInterval, 36500 s or just over ten hours, instead of the hourly interval.
    scheduleCheck(kAfterNewsInterval);
    if (sender)
        m_screen.kit.buttonReleaseAnim(sender->ref());
    if (!m_recruitView)
        return;
    // The copy keeps the animation on this view even if m_recruitView is reset or replaced before
    // it runs.
    const Ref<View> view = m_recruitView;
    m_screen.kit.animator().animate(
        kSlideSeconds, [&](AnimationChanges &c) { c.setY(view, m_screen.screen.screenHeight); });
    // 0.31 s is just past the 0.3 s slide, so the view is removed only after it has left the
    // screen.
    m_loop.afterNamed(QStringLiteral("clearRecruitView"), 0.31, [this] { clearRecruitView(); });
}

void RecruitHistory::clearRecruitView()
{
    if (m_recruitView) {
        m_recruitView->removeFromSuperview();
        m_recruitView.reset();
    }
    // Recruits are named to the service by their phone numbers, comma-joined; an empty list sends
    // an empty string.
    QStringList ids;
    for (const Person &person : std::as_const(m_recruitments))
        ids << person.phoneNo;
    // m_isShowing clears only when the service answers, on success or failure, and only while this
    // object is alive.
    const auto done = [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.expired())
            m_isShowing = false;
    };
    m_service.send(
        Endpoint::SetShownRecruitments, { ids.join(u',') },
        [done](const HttpResponse &response) {
            qCInfo(lcRecruits).noquote() << "shown success:" << response.text();
            done();
        },
        [done](const HttpError &error) {
            qCInfo(lcRecruits).noquote() << "shown failed:" << error.message;
            done();
        });
}

void RecruitHistory::gotoVerveOversikt()
{
    m_navigator.setSection(Section::RecruitHistory);
    if (m_oversiktView)
        m_oversiktView->removeFromSuperview();
    Toolkit &kit = m_screen.kit;
    const double W = m_screen.screen.screenWidth;
    const double H = m_screen.screen.screenHeight;
    // Starts one screen width to the right and slides to x 0 at the end; slidIn follows at 0.4 s,
    // after the 0.3 s slide.
    m_oversiktView = View::create(QRectF(W, 0, W, H));
    m_oversiktView->setName(QStringLiteral("verveOversiktView"));
    m_oversiktView->setBackgroundColor(Qt::white);
    m_loop.afterNamed(QStringLiteral("showHideSideMenu"), 0.4, [this] { slidIn(); });

    auto bar = kit.generateTopBar(QStringLiteral("Du har vervet"), [this] { goBackFromVerveOversikt(); });
    bar->setUserInteractionEnabled(true);
    // This 40-point square at the bar's left goes back on touch-down, alongside the bar's own back
    // action.
    auto touchArea = Button::create(QRectF(0, 35, 40, 40));
    touchArea->setName(QStringLiteral("verveOversiktBackArea"));
    touchArea->addTarget(ControlEvent::TouchDown, [this](Control &) { goBackFromVerveOversikt(); });
    bar->addSubview(touchArea);

    m_table = TableView::create(QRectF(0, kBarHeight, W, H - kBarHeight));
    m_table->setName(QStringLiteral("vervingerTable"));
    m_table->setRowHeight(60);
    m_table->numberOfSections = [] { return 1; };
    // The count is read live from m_allRecruitments, so reloadData after an answer shows the new
    // list.
    m_table->numberOfRows = [this](int) { return int(m_allRecruitments.size()); };
    m_table->cellForRow = [this, &kit](TableView &table, const IndexPath &path) {
        Ref<TableViewCell> cell = table.dequeueReusableCell(QStringLiteral("recruit"));
        if (!cell)
            cell = TableViewCell::create(QStringLiteral("recruit"));
        // The loop walks a copy of the subviews because removing changes the list. Emptying a
        // reused cell stops views from an earlier row stacking up.
        for (const Ref<View> &old : std::vector<Ref<View>>(cell->contentView()->subviews()))
            old->removeFromSuperview();
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        const double rowW = table.frame().width();
        auto strip = View::create(QRectF(0, 5, rowW, 50));
        strip->setBackgroundColor(Qt::white);
        cell->contentView()->addSubview(strip);
        cell->contentView()->addSubview(
            greenName(m_allRecruitments.value(path.row), QRectF(10, 0, rowW - 20, 60)));
        // Centred on the strip, level with the name.
        cell->contentView()->addSubview(ImageView::create(
            kit.image(QStringLiteral("checkmarkcircle.png")), QRectF(rowW - 40, 15, 30, 30)));
        return cell;
    };
    m_table->setRefreshAction([this] { updateRecruitmentsHistory(); });
    m_oversiktView->addSubview(m_table);
    // The bar is added after the table, so it is drawn above it.
    m_oversiktView->addSubview(bar);
    m_screen.root->addSubview(m_oversiktView);
    // The first fetch starts before the slide-in, and pull to refresh reuses it.
    updateRecruitmentsHistory();
    kit.animator().animate(kSlideSeconds, [&](AnimationChanges &c) { c.setX(m_oversiktView, 0); });
}

void RecruitHistory::updateRecruitmentsHistory()
{
    // Unlike getRecruitments, a missing id here sends nothing and does not raise mustSignInAgain.
    if (!ensureUserId())
        return;
    // m_table is checked because the history may be cleared before the answer arrives.
    const auto endRefresh = [this] {
        if (m_table)
            m_table->endRefreshing();
    };
    m_service.send(
        Endpoint::GetRecruitments, { m_member.myUser.userID },
        [this, endRefresh, alive = std::weak_ptr<bool>(m_alive)](const HttpResponse &response) {
            if (alive.expired())
                return;
            endRefresh();
            m_allRecruitments = RecruitmentsAnswer::read(response.body).allRecruits;
            // An empty history raises the alert on every fetch, including each pull to refresh.
            if (m_allRecruitments.isEmpty())
                m_alerts.show(QStringLiteral("Ingen vervinger"),
                    QStringLiteral("Du har ikke vervet noen ennå."), QStringLiteral("OK"));
            if (m_table)
                m_table->reloadData();
        },
        [endRefresh, alive = std::weak_ptr<bool>(m_alive)](const HttpError &) {
            qCWarning(lcRecruits) << "get rec history failed";
            if (!alive.expired())
                endRefresh();
        });
}

void RecruitHistory::goBackFromVerveOversikt()
{
    if (!m_oversiktView)
        return;
    // The copy keeps the slide on this view; the 0.4 s clear below comes after the 0.3 s slide.
    const Ref<View> view = m_oversiktView;
    m_screen.kit.animator().animate(
        kSlideSeconds, [&](AnimationChanges &c) { c.setX(view, m_screen.screen.screenWidth); });
    m_loop.afterNamed(QStringLiteral("clearVerveOversikt"), 0.4, [this] { clearVerveOversikt(); });
}

void RecruitHistory::clearVerveOversikt()
{
    if (m_oversiktView) {
        m_oversiktView->removeFromSuperview();
        m_oversiktView.reset();
        m_table.reset();
    }
    // The section returns to Home even when no view was open.
    m_navigator.setSection(Section::Home);
}

} // namespace vk
