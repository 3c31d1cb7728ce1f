// The match-profile screen, top to bottom.
#include "app/profile/MatchProfileScreen.h"

#include "app/model/MemberLists.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/ScreenState.h"
#include "app/profile/CohortPicker.h"
#include "app/profile/Gallery.h"
#include "app/profile/ProfileLooks.h"
#include "app/profile/SchoolPicker.h"
#include "app/service/Settings.h"
#include "app/shell/Fonts.h"
#include "app/shell/Palette.h"
#include "app/shell/Toolkit.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextView.h"

namespace vk {

namespace {
constexpr double kHeaderHeight = 200;
constexpr double kSliderScale = 0.6;
constexpr double kSliderToValue = 8;
} // namespace

QString MatchProfileScreen::distanceText(double km)
{
    // Distances of 200 or more mean no limit and read "Alle"; 37.4 reads "37 Km".
    return km >= 200 ? QStringLiteral("Alle") : QString::asprintf("%.0f Km", km);
}

Ref<Label> MatchProfileScreen::caption(const QRectF &frame, const QString &text, double size)
{
    // Adds the label to m_scroll, so m_scroll must be set before any caption is made.
    auto label = Label::create(frame, text);
    label->setFont(fonts::ubuntuLight(size));
    label->setTextColor(palette::darkGrey());
    m_scroll->addSubview(label);
    return label;
}

void MatchProfileScreen::build(const Ref<ScrollView> &scroll)
{
    // Iterates over a copy because each removal changes the scroll view's own list.
    for (const auto &old : std::vector<Ref<View>>(scroll->subviews()))
        old->removeFromSuperview();
    // Drops every held view and takes the search button off the root before rebuilding.
    clear();
    m_scroll = scroll;
    MemberLists &s = m_member;
    // Showing this screen marks the profile as complete, both in memory and in persisted storage.
    s.myUser.hasProfile = true;
    m_persistence.setBool(keys::hasProfile, true);
    const double W = m_screen.screen.screenWidth;
    buildHeader(W);
    buildAboutMe(W);
    // The search preferences start just below the separator, which buildAboutMe has already
    // placed.
    buildSearchPreferences(W, m_sep->frame().bottom() + 5);
    buildSearchButton(W);
    m_scroll->setContentSize(QSizeF(W, kContentHeight));
}

void MatchProfileScreen::buildHeader(double W)
{
    Toolkit &kit = m_screen.kit;
    m_profBack = ImageView::create({}, QRectF(0, 0, W, kHeaderHeight));
    m_profBack->setName(QStringLiteral("profBack"));
    m_profBack->setContentMode(ContentMode::AspectFill);
    m_profBack->setClipsToBounds(true);
    m_scroll->addSubview(m_profBack);
    // The blur has the same frame as the background and is added after it, so it covers the
    // picture.
    m_scroll->addSubview(BlurView::create(BlurView::Style::Light, m_profBack->frame()));

    const QSizeF circle = kit.halfSize(QStringLiteral("profilepiccircle.png"));
    m_smallProfilePicButton
        = looks::profilePictureCircle(kit, QPointF((W - circle.width()) / 2, 50), m_smallProfilePicHolder);
    m_smallProfilePicButton->setName(QStringLiteral("smallProfilePicButton"));
    m_smallProfilePicButton->setAccessibilityLabel(QStringLiteral("Bytt profilbilde"));
    m_smallProfilePicButton->addTarget(ControlEvent::TouchUpInside,
        [this](Control &b) { m_gallery.startUploadProfilePic(static_cast<Button &>(b)); });
    m_smallProfilePicHolder->setName(QStringLiteral("smallProfilePicHolder"));
    m_smallProfilePicHolder->setBackgroundColor(Qt::white);
    m_scroll->addSubview(m_smallProfilePicButton);
    loadProfilePicture();

    // White on the blurred picture with a black shadow: the renderer shadows a view's box, not its
    // text, so the shadow is the same text in black one point lower and to the right.
    const QRectF hintFrame((W - 300) / 2, m_smallProfilePicButton->frame().bottom() + 8, 300, 25);
    // The black copy is added first, at (1, 1) and alpha 0.8, so the white copy is drawn over it.
    for (const auto &[offset, colour, alpha] : { std::tuple { QPointF(1, 1), QColor(Qt::black), 0.8 },
             std::tuple { QPointF(), QColor(Qt::white), 1.0 } }) {
        auto hint = Label::create(
            hintFrame.translated(offset), QStringLiteral("Trykk her for å legge til og slette bilder"));
        hint->setFont(fonts::ubuntuLight(14));
        hint->setTextColor(colour);
        hint->setAlpha(alpha);
        hint->setAlignment(TextAlignment::Center);
        m_scroll->addSubview(hint);
    }

    // Lies over the circle too: a touch anywhere in the header opens editing at the pictures' step.
    auto headerButton = Button::create(QRectF(0, 0, W, kHeaderHeight));
    // Added after the circle and the hints, so it takes their touches. At alpha 0.3 it is mostly
    // see-through.
    headerButton->setName(QStringLiteral("profileHeaderButton"));
    headerButton->setAccessibilityLabel(QStringLiteral("Rediger bilder"));
    headerButton->setAlpha(0.3);
    headerButton->addTarget(ControlEvent::TouchUpInside, [this](Control &) { picturesEditWanted(); });
    m_scroll->addSubview(headerButton);
}

void MatchProfileScreen::loadProfilePicture()
{
    // Does nothing before the header is built. Otherwise the one picture fills both the circle
    // holder and the header background.
    if (m_smallProfilePicHolder)
        looks::showProfilePicture(m_screen.kit, m_service, m_member.myUser.profilePic,
            m_settings.memberSiteLiveBase, { m_smallProfilePicHolder, m_profBack });
}

void MatchProfileScreen::buildAboutMe(double W)
{
    const MyUser &user = m_member.myUser;
    // Reads for example "Kari, 19 år".
    m_nameLine = caption(QRectF(10, kHeaderHeight + 10, W - 20, 30),
        QStringLiteral("%1, %2 år").arg(user.displayName).arg(user.age), 18);
    m_nameLine->setName(QStringLiteral("profileNameLine"));

    // Starts with height 0 and 5 above the name line's bottom; layoutBelowInfoText gives it its
    // real height.
    m_infoTextView = TextView::create(QRectF(5, m_nameLine->frame().bottom() - 5, W - 10, 0));
    m_infoTextView->setName(QStringLiteral("infoTextView"));
    m_infoTextView->setBackgroundColor(Qt::transparent);
    m_infoTextView->setTextColor(palette::darkGrey());
    m_infoTextView->setFont(fonts::ubuntuLight(14));
    m_infoTextView->setEditable(false);
    m_infoTextView->setSelectable(false);
    m_infoTextView->setUserInteractionEnabled(false);
    m_scroll->addSubview(m_infoTextView);

    Toolkit &kit = m_screen.kit;
    m_editImage = ImageView::create(kit.image(QStringLiteral("editprofilebutotn.png")),
        QRectF(QPointF(10, 0), kit.halfSize(QStringLiteral("editprofilebutotn.png"))));
    m_editImage->setName(QStringLiteral("editImage"));
    m_scroll->addSubview(m_editImage);
    // Frameless here; layoutBelowInfoText sizes it to cover the name line down to the edit image.
    m_editProfileButton = Button::create();
    m_editProfileButton->setName(QStringLiteral("editProfileButton"));
    m_editProfileButton->setAccessibilityLabel(QStringLiteral("Rediger profil"));
    m_editProfileButton->setAlpha(0.3);
    m_editProfileButton->addTarget(ControlEvent::TouchUpInside, [this](Control &) { editWanted(); });
    m_scroll->addSubview(m_editProfileButton);
    m_sep = ImageView::create(m_screen.kit.image(QStringLiteral("separatorline")), QRectF(10, 0, W - 20, 1));
    m_sep->setName(QStringLiteral("sep"));
    m_scroll->addSubview(m_sep);
    // The text is set after all the views below it exist, because the layout moves them.
    m_infoTextView->setText(user.infoText);
    layoutBelowInfoText();
}

void MatchProfileScreen::layoutBelowInfoText()
{
    const QRectF info = m_infoTextView->frame();
    // The height the text needs at the current width, with 10000 as an effectively unbounded
    // limit.
    m_infoTextView->setSize(
        QSizeF(info.width(), m_infoTextView->sizeThatFits(QSizeF(info.width(), 10000)).height()));
    m_editImage->setY(m_infoTextView->frame().bottom() + 10);
    const double top = m_nameLine->frame().y();
    // Spans from the name line's top to 5 below the edit image, and from x 0 to 10 past the name
    // line's right edge.
    m_editProfileButton->setFrame(
        QRectF(0, top, m_nameLine->frame().right() + 10, m_editImage->frame().bottom() + 5 - top));
    const double sepY = m_editProfileButton->frame().bottom() + 10;
    // The preference views move by the separator's own shift. If the separator goes from y 300 to
    // 340, each of them moves down 40.
    const double shift = sepY - m_sep->frame().y();
    m_sep->setY(sepY);
    for (const auto &view : m_preferenceViews)
        view->setY(view->frame().y() + shift);
    if (m_scroll) {
        // The content height is never less than kContentHeight, and otherwise reaches 20 below the
        // lowest preference view.
        const double bottom = m_preferenceViews.empty() ? sepY : m_preferenceViews.back()->frame().bottom();
        m_scroll->setContentSize(
            QSizeF(m_scroll->contentSize().width(), std::max(kContentHeight, bottom + 20)));
    }
}

void MatchProfileScreen::refreshAfterEditing()
{
    // The info view only exists after build, so nothing is refreshed before that.
    if (!m_infoTextView)
        return;
    const MyUser &user = m_member.myUser;
    m_nameLine->setText(QStringLiteral("%1, %2 år").arg(user.displayName).arg(user.age));
    m_infoTextView->setText(user.infoText);
    layoutBelowInfoText();
}

void MatchProfileScreen::buildSearchPreferences(double W, double top)
{
    // Views added from here on are appended to the scroll view's list. Its tail from this count on
    // is saved at the end, so layoutBelowInfoText can move the whole section.
    const size_t first = m_scroll->subviews().size();
    auto title = caption(QRectF(0, top, W, 30), QStringLiteral("Søkeinnstillinger"), 15);
    title->setAlignment(TextAlignment::Center);
    buildDistanceRow(W, title->frame().bottom() + 5);
    buildGenderRow(W, m_avstandValueLabel->frame().bottom() + 10);

    MemberLists &s = m_member;
    const Preferences &prefs = m_preferences;
    auto choose = [&](const QStringList &list, const QString &fallback, const QString &key, QString &field,
                      Button &button) {
        // The field first takes the list's first entry, or the fallback for an empty list. A
        // stored value then replaces the field even when it is not in the list, but it replaces
        // the title only if the list contains it.
        field = list.value(0, fallback);
        button.setTitle(field);
        if (const auto stored = prefs.textValue(key)) {
            field = *stored;
            if (list.contains(*stored))
                button.setTitle(*stored);
        }
    };
    m_smallKullButton = choiceRow(W, m_smallBoyButton->frame().bottom() + 10, QStringLiteral("Kull"),
        QStringLiteral("smallKullButton"));
    choose(s.kullArray, QStringLiteral("Alle"), keys::searchKull, s.searchKull, *m_smallKullButton);
    m_smallKullButton->addTarget(ControlEvent::TouchUpInside,
        [this](Control &b) { m_cohorts.showVakoKull(static_cast<Button &>(b)); });
    m_smallSchoolButton = choiceRow(W, m_smallKullButton->frame().bottom() + 10, QStringLiteral("Skole"),
        QStringLiteral("smallSchoolButton"));
    choose(s.schoolArray, QStringLiteral("Alle skoler"), keys::searchSchool, s.searchSchool,
        *m_smallSchoolButton);
    m_smallSchoolButton->addTarget(ControlEvent::TouchUpInside,
        [this](Control &b) { m_schools.showSchoolView(static_cast<Button &>(b)); });
    const auto &views = m_scroll->subviews();
    m_preferenceViews.assign(views.begin() + qsizetype(first), views.end());
}

void MatchProfileScreen::buildDistanceRow(double W, double top)
{
    caption(QRectF(10, top, 60, 30), QStringLiteral("Avstand"), 14);
    m_avstandValueLabel = caption(QRectF(W - 60, top, 60, 30), QStringLiteral("Avstand"), 14);
    m_avstandValueLabel->setName(QStringLiteral("avstandValueLabel"));
    // Drawn at 0.6 of its size, filling the gap between the two labels; the thumb at the right end stays
    // clear of the value.
    const double gap = W - 60 - 70 - kSliderToValue;
    m_avstandSlider
        = Slider::create(QRectF(70 + gap / 2 - gap / kSliderScale / 2, top, gap / kSliderScale, 30));
    m_avstandSlider->setName(QStringLiteral("avstandSlider"));
    m_avstandSlider->setAccessibilityLabel(QStringLiteral("Avstand i kilometer"));
    m_avstandSlider->setScale(kSliderScale);
    m_avstandSlider->setRange(1, 200);
    m_avstandSlider->setContinuous(true);
    m_avstandSlider->setMinimumTrackColor(palette::buttonBlue());
    m_avstandSlider->addTarget(
        ControlEvent::ValueChanged, [this](Control &c) { updateSearchDistance(static_cast<Slider &>(c)); });
    m_scroll->addSubview(m_avstandSlider);

    MemberLists &s = m_member;
    s.searchDistance = 100;
    const double stored = m_preferences.floatValue(keys::searchDistance);
    // Only a positive stored distance is restored; otherwise the slider starts at 200, which reads
    // "Alle".
    if (stored > 0) {
        s.searchDistance = float(stored);
        m_avstandSlider->setValue(stored);
    } else {
        m_avstandSlider->setValue(200);
    }
    // Shows the starting value in the label and writes it back to the preferences. This also sets
    // hasUpdatedSearchPrefs, even though the member has not touched the slider.
    updateSearchDistance(*m_avstandSlider);
}

void MatchProfileScreen::buildGenderRow(double W, double top)
{
    auto title = caption(QRectF(10, top, W - 20, 30), QStringLiteral("Kjønn"), 15);
    title->setAlignment(TextAlignment::Center);
    Toolkit &kit = m_screen.kit;
    auto button = [&](const QString &name, const QString &text, double x) {
        auto b = looks::choiceButton(kit, QRectF(x, top + 40, (W - 20) / 2, 50), name, text, 14);
        b->addTarget(
            ControlEvent::TouchUpInside, [this](Control &c) { setSearchGender(static_cast<Button &>(c)); });
        m_scroll->addSubview(b);
        return b;
    };
    m_smallBoyButton = button(QStringLiteral("smallBoyButton"), QStringLiteral("Gutter"), 10);
    m_smallGirlButton = button(QStringLiteral("smallGirlButton"), QStringLiteral("Jenter"), W / 2);
    // Without a stored gender neither button is chosen, and the member's searchGender keeps its
    // current value.
    if (const auto stored = m_preferences.textValue(keys::searchGender)) {
        m_member.searchGender = *stored;
        if (*stored == QLatin1String("gutt"))
            looks::choose(*m_smallBoyButton, *m_smallGirlButton);
        else
            looks::choose(*m_smallGirlButton, *m_smallBoyButton);
    }
}

Ref<Button> MatchProfileScreen::choiceRow(double W, double top, const QString &text, const QString &name)
{
    auto title = caption(QRectF(10, top, W - 20, 30), text, 15);
    title->setAlignment(TextAlignment::Center);
    auto button
        = looks::disclosureButton(m_screen.kit, QRectF(10, top + 40, W - 20, 50), fonts::ubuntuLight(14));
    button->setName(name);
    m_scroll->addSubview(button);
    return button;
}

void MatchProfileScreen::buildSearchButton(double W)
{
    const double H = m_screen.screen.screenHeight;
    Toolkit &kit = m_screen.kit;
    // The button lives on the root, not in the scroll view, so it stays fixed at the bottom. The
    // old one must be taken off the root here.
    if (m_mainSearchButton)
        m_mainSearchButton->removeFromSuperview();
    m_mainSearchButton = Button::create(QRectF(10, H - 60, W - 20, 50));
    m_mainSearchButton->setName(QStringLiteral("mainSearchButton"));
    m_mainSearchButton->setTitle(QStringLiteral("SØK"));
    m_mainSearchButton->setTitleColor(Qt::white);
    m_mainSearchButton->setTitleFont(fonts::ubuntuLight(14));
    m_mainSearchButton->setBackgroundColor(palette::buttonGreen());
    m_mainSearchButton->addTarget(
        ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonPressAnim(b.ref()); });
    m_mainSearchButton->addTarget(
        ControlEvent::TouchUpInside, [this](Control &b) { searchPressed(static_cast<Button &>(b)); });
    m_screen.root->addSubview(m_mainSearchButton);
}

void MatchProfileScreen::clear()
{
    // The other views stay in the scroll view; build removes them from there.
    if (m_mainSearchButton)
        m_mainSearchButton->removeFromSuperview();
    m_scroll.reset();
    m_profBack.reset();
    m_smallProfilePicButton.reset();
    m_smallProfilePicHolder.reset();
    m_nameLine.reset();
    m_infoTextView.reset();
    m_editImage.reset();
    m_editProfileButton.reset();
    m_sep.reset();
    m_preferenceViews.clear();
    m_avstandSlider.reset();
    m_avstandValueLabel.reset();
    m_smallBoyButton.reset();
    m_smallGirlButton.reset();
    m_smallKullButton.reset();
    m_smallSchoolButton.reset();
    m_mainSearchButton.reset();
}

void MatchProfileScreen::updateSearchDistance(Slider &slider)
{
    MemberLists &s = m_member;
    s.hasUpdatedSearchPrefs = true;
    const double value = slider.value();
    if (m_avstandValueLabel)
        m_avstandValueLabel->setText(distanceText(value));
    Preferences &prefs = m_preferences;
    // Every slider move writes and flushes the distance at once, so the stored value follows the
    // slider.
    prefs.setFloat(keys::searchDistance, float(value));
    prefs.flush();
    s.searchDistance = float(value);
}

void MatchProfileScreen::setSearchGender(Button &sender)
{
    m_screen.kit.buttonReleaseAnim(sender.ref());
    MemberLists &s = m_member;
    s.hasUpdatedSearchPrefs = true;
    m_screen.root->endEditing();
    // Tells the buttons apart by identity; any sender other than the boy button counts as the
    // girl.
    const bool boy = &sender == m_smallBoyButton.get();
    looks::choose(sender, boy ? *m_smallGirlButton : *m_smallBoyButton);
    s.searchGender = boy ? QStringLiteral("gutt") : QStringLiteral("jente");
    // The search gender is written through m_persistence, while the distance and the stored
    // choices go through m_preferences.
    m_persistence.setText(keys::searchGender, s.searchGender);
}

} // namespace vk
