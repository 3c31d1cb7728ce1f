// A candidate's full profile and reporting.
#include "app/profile/CandidateProfile.h"

#include "app/ViewController.h"
#include "app/chat/ChatScreen.h"
#include "app/matching/CandidateCards.h"
#include "app/matching/CandidateSearch.h"
#include "app/profile/MatchProfileAnswer.h"
#include "app/service/MatchService.h"
#include "app/shell/Palette.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/core/RunLoop.h"
#include "platform/net/PictureCache.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcCandidate, "vk.candidate")

namespace vk {

namespace {
const QString kMatch = QStringLiteral("match");
const QString kProfile = QStringLiteral("profile");
const QString kMatchProfile = QStringLiteral("matchProfile");
constexpr double kShortestItem = 10; // list items this short are no picture addresses

Ref<Label> shadowedLabel(const QRectF &frame, const QString &text, double size, double radius)
{
    auto label = Label::create(frame, text);
    label->setFont(Font::named(QStringLiteral("Ubuntu-Light"), size));
    label->setTextColor(Qt::black);
    label->setAlignment(TextAlignment::Center);
    View::Shadow shadow;
    shadow.color = Qt::white;
    shadow.opacity = 0.8;
    shadow.offset = QPointF(0.5, 0.5);
    shadow.radius = radius;
    label->setShadow(shadow);
    return label;
}
} // namespace

// --- opening and closing --------------------------------------------------------------------------------

void CandidateProfile::showProfile(const Ref<Button> &sender)
{
    CandidateCards &cards = m_vc.cards();
    const ViewMode mode = m_vc.navigator().viewMode();
    if (mode == ViewMode::MatchProfile) {
        expandMatchProfile(sender);
        return;
    }
    if (mode == ViewMode::Match) {
        for (int n : { 1, 2 }) {
            if (sender && sender == cards.card(n).profButton)
                openCardProfile(cards.card(n), sender);
        }
        return;
    }
    closeCardProfile(sender);
}

Ref<TextView> CandidateProfile::makeInfoText(const QRectF &frame, const QString &text) const
{
    auto view = TextView::create(frame);
    view->setText(text);
    view->setBackgroundColor(Qt::transparent);
    view->setFont(Font::named(QStringLiteral("HelveticaNeue"), 12));
    view->setTextAlignment(TextAlignment::Center);
    view->setEditable(false);
    view->setUserInteractionEnabled(false);
    view->setAlpha(0);
    return view;
}

void CandidateProfile::openCardProfile(Card &card, const Ref<Button> &sender)
{
    CandidateCards &cards = m_vc.cards();
    const auto candidate = cards.candidateOnCard(card.number);
    if (!candidate)
        return; // an emptied card has no profile to show
    Toolkit &kit = m_vc.toolkit();
    const double W = m_vc.screenState().screenWidth;
    const double H = m_vc.screenState().screenHeight;
    m_vc.navigator().setViewMode(ViewMode::Profile);
    kit.buttonReleaseAnim(sender);

    if (m_closeProfileButton)
        m_closeProfileButton->removeFromSuperview();
    m_closeProfileButton = kit.halfSizeImageButton(QStringLiteral("closebutton.png"), QPointF());
    m_closeProfileButton->setOrigin(QPointF(W - m_closeProfileButton->frame().width() + 10, 5));
    m_closeProfileButton->setName(QStringLiteral("closeProfileButton"));
    m_closeProfileButton->setAccessibilityLabel(QStringLiteral("Lukk"));
    m_closeProfileButton->setCancel(true);
    m_closeProfileButton->setAlpha(0);
    m_closeProfileButton->addTarget(
        ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonReleaseAnim(b.ref()); });
    const Ref<Button> profButton = card.profButton;
    m_closeProfileButton->addTarget(ControlEvent::TouchUpInside, [this, profButton](Control &) {
        m_vc.performAfter(
            QStringLiteral("closeMatchProf"), 0.01, [this, profButton] { showProfile(profButton); });
    });
    cards.heartView()->addSubview(m_closeProfileButton);

    Ref<TextView> &info = card.number == 2 ? m_infoText2 : m_infoText1;
    if (info)
        info->removeFromSuperview();
    const double above = H < 500 ? 50 : 60;
    // The text ends above the buttons' row of the open profile (on low screens it would run under them).
    const double pictureHeight = card.picture->frame().height();
    const double buttonsTop = H - 105 - card.view->frame().y();
    const double infoHeight = std::clamp(buttonsTop - 5 - (pictureHeight + 25), 0.0, 60.0);
    info = makeInfoText(
        QRectF(5, card.details->frame().bottom() - above, W - 10, infoHeight), candidate->infoText);
    info->setName(QStringLiteral("infoText%1").arg(card.number));
    View::Shadow shadow;
    shadow.color = Qt::white;
    shadow.opacity = 1.0;
    shadow.offset = QPointF(0.5, 0.5);
    shadow.radius = 1.0;
    info->setShadow(shadow);
    card.view->addSubview(info);

    for (const Ref<View> &v : { Ref<View>(card.name), Ref<View>(card.details), Ref<View>(info),
             Ref<View>(card.likeButton), Ref<View>(card.dislikeButton), Ref<View>(card.profButton) })
        card.view->bringSubviewToFront(v.get());
    Ref<View> &bg = card.number == 2 ? m_bgPic2 : m_bgPic1;
    if (bg)
        bg->removeFromSuperview();
    auto copy = ImageView::create(card.picture->image(), card.picture->frame());
    copy->setContentMode(ContentMode::AspectFit);
    copy->addSubview(BlurView::create(BlurView::Style::ExtraLight, copy->bounds()));
    copy->setAlpha(0);
    bg = copy;
    card.view->insertSubviewAbove(bg, card.picture.get());

    const QRectF prof = card.profButton->frame();
    cards.rmTitleLabel()->setText(candidate->displayName);
    const Ref<TextView> infoView = info;
    kit.animator().animate(0.3, [&](AnimationChanges &c) {
        c.setAlpha(m_closeProfileButton, 1);
        if (cards.matchChatButton())
            c.setAlpha(cards.matchChatButton(), 0);
        c.setFrame(card.profButton, QRectF(prof.x(), buttonsTop, 40, 40));
        c.setFrame(card.likeButton, QRectF(prof.x() + 50, buttonsTop, 40, 40));
        c.setFrame(card.dislikeButton, QRectF(prof.x() - 50, buttonsTop, 40, 40));
        c.setAlpha(card.name, 0);
        c.setScale(card.picture, 0.93);
        c.setY(card.picture, 10);
        c.setY(card.details, pictureHeight + 15);
        c.setY(infoView, pictureHeight + 25);
        c.setAlpha(infoView, 1);
    });
    const Ref<View> container = card.view;
    const Ref<ImageView> picture = card.picture;
    const QString pictures = candidate->pictures;
    m_vc.performAfter(QStringLiteral("populateProfGallery"), 0.35,
        [this, container, picture, pictures] { populateProfGallery(container, picture, pictures); });
}

void CandidateProfile::closeCardProfile(const Ref<Button> &sender)
{
    CandidateCards &cards = m_vc.cards();
    Toolkit &kit = m_vc.toolkit();
    m_vc.performAfter(QStringLiteral("clearBGPics"), 0.5, [this] { clearBGPics(); });
    m_vc.navigator().setViewMode(ViewMode::Match);
    const CardLayout l = cards.layout();
    const Card *card = nullptr;
    for (int n : { 1, 2 }) {
        if (sender && sender == cards.card(n).profButton)
            card = &cards.card(n);
    }
    // Every card's info text goes, not only the sender's: none may stay behind a card's buttons.
    std::vector<Ref<TextView>> infos;
    for (int n : { 1, 2 }) {
        const Ref<TextView> &info = n == 2 ? m_infoText2 : m_infoText1;
        if (info && info->superview() == cards.card(n).view.get())
            infos.push_back(info);
    }
    kit.animator().animate(
        0.3,
        [&](AnimationChanges &c) {
            for (const Ref<View> &v :
                { Ref<View>(m_profGalleryScroll), m_profGalleryPages, m_bgPic1, m_bgPic2 }) {
                if (v)
                    c.setAlpha(v, 0);
            }
            for (int n : { 1, 2 })
                c.setAlpha(cards.card(n).picture, 1);
            if (card) {
                c.setFrame(card->profButton, l.profButton);
                c.setFrame(card->likeButton, l.likeButton);
                c.setFrame(card->dislikeButton, l.dislikeButton);
                c.setScale(card->picture, 1);
                c.setOrigin(card->picture, l.picture.topLeft());
                c.setFrame(card->name, l.name);
                c.setAlpha(card->name, 1);
                c.setFrame(card->details, l.details);
            }
            for (const Ref<TextView> &info : infos)
                c.setAlpha(info, 0);
            if (m_closeProfileButton)
                c.setAlpha(m_closeProfileButton, 0);
            if (cards.matchChatButton())
                c.setAlpha(cards.matchChatButton(), 1);
        },
        [this, infos](bool) {
            // Unless the profile opened again meanwhile, the faded texts are taken off the cards.
            if (m_vc.navigator().viewMode() != ViewMode::Match)
                return;
            for (const Ref<TextView> &info : infos)
                info->removeFromSuperview();
        });
    if (cards.rmTitleLabel())
        cards.rmTitleLabel()->setText(QStringLiteral("VakoMatch"));
}

void CandidateProfile::clearBGPics()
{
    for (Ref<View> *bg : { &m_bgPic1, &m_bgPic2 }) {
        if (*bg)
            (*bg)->removeFromSuperview();
        bg->reset();
    }
}

// --- the picture strip ----------------------------------------------------------------------------------

void CandidateProfile::removeGalleryStrip()
{
    ++m_strip;
    if (m_profGalleryScroll)
        m_profGalleryScroll->removeFromSuperview();
    if (m_profGalleryPages)
        m_profGalleryPages->removeFromSuperview();
    m_profGalleryScroll.reset();
    m_profGalleryPages.reset();
}

void CandidateProfile::populateProfGallery(
    const Ref<View> &container, const Ref<ImageView> &picture, const QString &pictures)
{
    removeGalleryStrip();
    Toolkit &kit = m_vc.toolkit();
    const double W = m_vc.screenState().screenWidth;
    // The strip lies over the picture as it is shown (scaled about its centre).
    const QRectF frame = picture->frame();
    const QSizeF shown(frame.width() * picture->transform().sx, frame.height() * picture->transform().sy);
    const QRectF p(frame.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
    const double height = p.height();

    // The profile picture, then the gallery pictures in list order: one picture per page, each page as wide
    // as the screen and as high as the picture, the picture fitted inside it.
    QStringList addresses;
    for (const QString &item : pictures.split(QLatin1Char(','))) {
        if (item.size() > kShortestItem)
            addresses << item;
    }
    const int pages = 1 + int(addresses.size());
    m_profGalleryScroll = ScrollView::create(QRectF(0, p.y(), W, height));
    m_profGalleryScroll->setName(QStringLiteral("profGalleryScroll"));
    // Clear, so that around a narrow picture the view behind shows (a card's white, the profile view's grey).
    m_profGalleryScroll->setBackgroundColor(Qt::transparent);
    m_profGalleryScroll->setPagingEnabled(true);
    m_profGalleryScroll->setShowsHorizontalScrollIndicator(false);
    m_profGalleryScroll->setContentSize(QSizeF(pages * W, height));
    container->addSubview(m_profGalleryScroll);

    auto page = [&](int index, const Image &image) {
        auto view = ImageView::create(image, QRectF(index * W, 0, W, height));
        view->setName(QStringLiteral("stripPicture"));
        view->setContentMode(ContentMode::AspectFit);
        view->setAlpha(0);
        m_profGalleryScroll->addSubview(view);
        return view;
    };
    const Ref<ImageView> first = page(0, picture->image());
    kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setAlpha(first, 1); });
    picture->setAlpha(0);

    if (pages > 1)
        addPageDots(*container, pages, m_profGalleryScroll->frame().bottom());

    const quint64 strip = m_strip;
    RunLoop &loop = m_vc.platform().runLoop;
    for (int i = 0; i < addresses.size(); ++i) {
        const Ref<ImageView> holder = page(i + 1, Image());
        m_vc.platform().pictures.download(QUrl::fromUserInput(addresses.at(i)),
            [this, &loop, holder, strip](std::optional<QByteArray> data) {
                if (!data) {
                    placeStripPicture(holder, QImage(), strip);
                    return;
                }
                // Decoding a large picture is work for a background thread; the views change on the main one.
                loop.background<QImage>([bytes = *data] { return QImage::fromData(bytes); },
                    [this, holder, strip](QImage image) { placeStripPicture(holder, image, strip); });
            });
    }
}

void CandidateProfile::addPageDots(View &container, int pages, double stripBottom)
{
    // A dark rounded bar over the foot of the strip holds one dot per page; it reads on any picture and on
    // the white around a narrow one.
    const double W = m_vc.screenState().screenWidth;
    constexpr double kDot = 7;
    constexpr double kStep = 13; // from one dot's left edge to the next one's
    constexpr double kPadding = 6;
    const double width = (pages - 1) * kStep + kDot + 2 * kPadding;
    const double height = kDot + 2 * kPadding;
    m_profGalleryPages = View::create(QRectF((W - width) / 2, stripBottom - height - 8, width, height));
    m_profGalleryPages->setName(QStringLiteral("profGalleryPages"));
    m_profGalleryPages->setBackgroundColor(QColor(0, 0, 0, 90));
    m_profGalleryPages->setCornerRadius(height / 2);
    m_profGalleryPages->setUserInteractionEnabled(false);
    for (int i = 0; i < pages; ++i) {
        auto dot = View::create(QRectF(kPadding + i * kStep, kPadding, kDot, kDot));
        dot->setName(QStringLiteral("profGalleryPage%1").arg(i + 1));
        dot->setCornerRadius(kDot / 2);
        m_profGalleryPages->addSubview(dot);
    }
    container.addSubview(m_profGalleryPages);
    showCurrentPage();
    m_profGalleryScroll->onDidScroll = [this](ScrollView &) { showCurrentPage(); };
}

int CandidateProfile::currentStripPage() const
{
    if (!m_profGalleryScroll)
        return 0;
    const double width = std::max(1.0, m_profGalleryScroll->frame().width());
    const int last = int(std::lround(m_profGalleryScroll->contentSize().width() / width)) - 1;
    return std::clamp(
        int(std::lround(m_profGalleryScroll->contentOffset().x() / width)), 0, std::max(0, last));
}

void CandidateProfile::showCurrentPage()
{
    if (!m_profGalleryPages)
        return;
    const int current = currentStripPage();
    const auto &dots = m_profGalleryPages->subviews();
    for (int i = 0; i < int(dots.size()); ++i) {
        dots.at(size_t(i))->setBackgroundColor(i == current ? QColor(Qt::white) : QColor(255, 255, 255, 110));
    }
}

void CandidateProfile::placeStripPicture(const Ref<ImageView> &holder, const QImage &image, quint64 strip)
{
    if (strip != m_strip || !m_profGalleryScroll)
        return; // the strip was replaced or removed meanwhile
    // A picture that cannot be fetched or decoded shows the missing-picture image: no page stays blank.
    holder->setImage(
        image.isNull() ? m_vc.toolkit().image(QStringLiteral("missingimage.png")) : Image::fromImage(image));
    m_vc.toolkit().animator().animate(0.3, [&](AnimationChanges &c) { c.setAlpha(holder, 1); });
}

// --- a chat partner's profile ---------------------------------------------------------------------------

void CandidateProfile::showMatchFromChat()
{
    m_vc.service().send(
        Endpoint::GetMatchProfile, { m_vc.member().currChatUserID },
        [this](const HttpResponse &r) { showProfileSuccess(r.text()); },
        [](const HttpError &) { qCDebug(lcCandidate) << "profile request failed"; });
}

void CandidateProfile::showProfileSuccess(const QString &body)
{
    if (const std::optional<SearchMatch> profile = MatchProfileAnswer::read(body))
        setUpProfileView(*profile);
}

void CandidateProfile::setUpProfileView(const SearchMatch &m)
{
    ScreenState &s = m_vc.screenState();
    Toolkit &kit = m_vc.toolkit();
    const double W = s.screenWidth;
    const double H = s.screenHeight;
    m_currProfMatch = m;
    m_vc.navigator().setViewMode(ViewMode::MatchProfile);
    m_vc.navigator().setSection(Section::MatchProfile);
    m_vc.view()->endEditing();
    if (m_matchProfileView)
        m_matchProfileView->removeFromSuperview();

    m_matchProfileView = View::create(QRectF(0, H, W, H));
    m_matchProfileView->setName(QStringLiteral("matchProfileView"));
    m_matchProfileView->setBackgroundColor(Toolkit::colorWithHexString(QStringLiteral("F0F0F0")));
    m_matchProfileView->addSubview(
        ImageView::create(kit.image(QStringLiteral("mainback.png")), QRectF(0, 0, W, H)));
    auto bar = kit.generateTopBar(m.displayName);
    const QSizeF closeSize = kit.halfSize(QStringLiteral("closebutton.png"));
    auto close
        = kit.halfSizeImageButton(QStringLiteral("closebutton.png"), QPointF(W - closeSize.width() + 10, 5));
    close->setName(QStringLiteral("closeMatchProfileButton"));
    auto wide = Button::create(QRectF(W - closeSize.width() - 20, 0, 40, 50));
    for (const Ref<Button> &b : { close, wide }) {
        b->addTarget(ControlEvent::TouchDown, [&kit](Control &c) { kit.buttonReleaseAnim(c.ref()); });
        b->addTarget(ControlEvent::TouchUpInside, [this](Control &c) { closeMatchProfileView(c.ref()); });
        bar->addSubview(b);
    }
    m_matchProfileView->addSubview(bar);
    auto spinner = ActivityIndicator::create(ActivityIndicator::Style::Gray);
    spinner->setFrame(QRectF(W / 2 - 15, H / 2 - 15 - 15, 30, 30));
    spinner->startAnimating();
    m_matchProfileView->addSubview(spinner);

    m_matchProfilePic = ImageView::create(Image(), QRectF(0, 70, W, H - 198));
    m_matchProfilePic->setName(QStringLiteral("matchProfilePic"));
    m_matchProfilePic->setContentMode(ContentMode::AspectFit);
    m_matchProfilePic->setAlpha(0);
    m_matchProfileView->addSubview(m_matchProfilePic);

    const QRectF pic = m_matchProfilePic->frame();
    m_profNameLabel = shadowedLabel(QRectF(10, pic.bottom() + 2, W - 20, 30), m.displayName, 18, 0.5);
    m_profNameLabel->setName(QStringLiteral("profNameLabel"));
    m_matchProfileView->addSubview(m_profNameLabel);
    const float km = m_vc.cards().shownDistance(m.lat, m.lon);
    m_profDetLabel = shadowedLabel(QRectF((W - 200) / 2, m_profNameLabel->frame().bottom() - 5, 200, 20),
        CandidateCards::detailsText(m.age, km), 12, 1.0);
    m_profDetLabel->setName(QStringLiteral("profDetLabel"));
    m_matchProfileView->addSubview(m_profDetLabel);
    const QSizeF profSize = kit.halfSize(QStringLiteral("profilebutton.png"));
    m_matchProfButton = Button::create(QRectF(
        (W - profSize.width()) / 2, m_profDetLabel->frame().bottom(), profSize.width(), profSize.height()));
    m_matchProfButton->setName(QStringLiteral("matchProfButton"));
    m_matchProfButton->setImage(kit.image(QStringLiteral("profilebutton.png")));
    m_matchProfileView->addSubview(m_matchProfButton);
    m_vc.view()->addSubview(m_matchProfileView);

    const Ref<ImageView> picture = m_matchProfilePic;
    auto shown = [this, &kit, picture](const Image &image) {
        picture->setImage(image);
        kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setAlpha(picture, 1); });
        m_vc.performAfter(
            QStringLiteral("expandMatchProfile"), 0.5, [this] { showProfile(m_matchProfButton); });
    };
    if (CandidateSearch::isPlaceholderPicture(m.profilePic, m_vc.settings().memberSiteLiveBase)) {
        shown(kit.image(QStringLiteral("missingimage.png")));
    } else {
        m_vc.service().fetchPicture(m.profilePic, [shown, picture, this](std::optional<QImage> image) {
            if (image && picture == m_matchProfilePic)
                shown(Image::fromImage(*image));
        });
    }
    kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setY(m_matchProfileView, 0); });
}

void CandidateProfile::expandMatchProfile(const Ref<Button> &sender)
{
    if (!m_matchProfileView)
        return;
    Toolkit &kit = m_vc.toolkit();
    const double W = m_vc.screenState().screenWidth;
    const double H = m_vc.screenState().screenHeight;
    if (sender)
        kit.buttonReleaseAnim(sender);
    if (m_infoText1)
        m_infoText1->removeFromSuperview();
    const double above = H < 500 ? 40 : 60;
    m_infoText1 = makeInfoText(
        QRectF(5, m_profDetLabel->frame().bottom() - above, W - 10, 60), m_currProfMatch.infoText);
    m_infoText1->setName(QStringLiteral("infoText1"));
    m_infoText1->setTextColor(palette::darkGrey());
    m_matchProfileView->addSubview(m_infoText1);
    const double pictureBottom = 80 + m_matchProfilePic->frame().height();
    const Ref<TextView> info = m_infoText1;
    kit.animator().animate(0.3, [&](AnimationChanges &c) {
        c.setScale(m_matchProfilePic, 0.93);
        c.setY(m_matchProfilePic, 80);
        c.setAlpha(m_profNameLabel, 0);
        // The profile button has opened the profile; the info text moves into its place.
        if (m_matchProfButton)
            c.setAlpha(m_matchProfButton, 0);
        c.setY(m_profDetLabel, pictureBottom + 15);
        c.setY(info, pictureBottom + 15 + m_profDetLabel->frame().height());
        c.setAlpha(info, 1);
    });
    const Ref<View> container = m_matchProfileView;
    const Ref<ImageView> picture = m_matchProfilePic;
    const QString pictures = m_currProfMatch.pictures;
    m_vc.performAfter(QStringLiteral("populateProfGallery"), 0.35,
        [this, container, picture, pictures] { populateProfGallery(container, picture, pictures); });
}

void CandidateProfile::closeMatchProfileView(const Ref<View> &button)
{
    if (const Ref<TextField> &field = m_vc.chat().chatMessageText())
        field->becomeFirstResponder();
    m_vc.navigator().setSection(Section::Matches);
    if (button)
        m_vc.toolkit().buttonReleaseAnim(button);
    if (!m_matchProfileView)
        return;
    const Ref<View> view = m_matchProfileView;
    m_vc.toolkit().animator().animate(
        0.3, [&](AnimationChanges &c) { c.setY(view, m_vc.screenState().screenHeight); },
        [this, view](bool) {
            if (view != m_matchProfileView)
                return;
            m_matchProfileView->removeFromSuperview();
            m_matchProfileView.reset();
        });
}

// --- reporting ------------------------------------------------------------------------------------------

void CandidateProfile::startReportUser()
{
    m_vc.showAlert(QStringLiteral("Rapporter bruker"),
        QStringLiteral("Er du sikker på at du vil rapportere denne brukeren? Vi vil få et anonymt tips og "
                       "vil ikke vite hvem som rapporterer. Rapportere bruker nå?"),
        QStringLiteral("Avbryt"), { { QStringLiteral("Ja, rapporter"), [this] { reportUser(); } } });
}

void CandidateProfile::reportUser()
{
    CandidateCards &cards = m_vc.cards();
    const auto candidate = cards.candidateOnCard(cards.activeView() == 2 ? 2 : 1);
    if (!candidate)
        return; // nobody on the front card to report
    m_vc.service().send(
        Endpoint::ReportUser, { candidate->userID },
        [this](const HttpResponse &r) {
            qCDebug(lcCandidate).noquote() << "report answer:" << r.text();
            m_vc.showAlert(QStringLiteral("Rapportering vellykket"),
                QStringLiteral(
                    "Takk! Rapportertingen var vellykket. Vi skal se på rapporten så raskt som "
                    "mulig. Det kan ta litt tid før brukeren evt. blir fjernet, så vi anbefaler at "
                    "du disliker bildet for å slippe å få brukeren opp i dine søk frem til vi har "
                    "behandlet saken.\n\nMvh.\nVakonett."),
                QStringLiteral("OK"));
        },
        [this](const HttpError &) {
            m_vc.showAlert(QStringLiteral("Rapportering mislyktes"),
                QStringLiteral("Rapporteringen mislyktes. Sjekker internettforbindelsen din og prøv igjen."),
                QStringLiteral("OK"));
        });
}

} // namespace vk
