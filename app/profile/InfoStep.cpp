// Step 3 of the profile wizard.
#include "app/profile/InfoStep.h"

#include "app/model/MemberLists.h"
#include "app/model/ScreenState.h"
#include "app/profile/CohortPicker.h"
#include "app/profile/ProfileLooks.h"
#include "app/profile/ProfileWizard.h"
#include "app/profile/SchoolPicker.h"
#include "app/service/PercentEncoding.h"
#include "app/shell/Alerts.h"
#include "app/shell/Fonts.h"
#include "app/shell/Navigator.h"
#include "app/shell/Palette.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <QRegularExpression>
#include <limits>

namespace vk {

namespace {
// Fixed scroll content height of step 3; the scroll view itself is shorter, so the lower fields
// scroll into view.
constexpr double kContentHeight = 427;
const QSizeF kDoneKeySize(106, 53);

QColor fieldBorder()
{
    return Toolkit::colorWithHexString(QStringLiteral("c7c7c7"));
}

Font helveticaLight()
{
    return fonts::helveticaLight(14);
}
} // namespace

// Both limits must hold. The character count skips low surrogates, so a pair like an emoji counts
// once. The byte limit applies to the Latin-1 percent-escaped form, which can grow much faster
// than the character count.
bool InfoStep::fitsTheService(const QString &infoText)
{
    // Characters as the service counts them: code points, so an emoji is one.
    qsizetype characters = 0;
    for (qsizetype i = 0; i < infoText.size(); ++i)
        if (!infoText.at(i).isLowSurrogate())
            ++characters;
    return characters <= maxInfoCharacters
        && PercentEncoding::encodeLatin1(infoText).size() <= maxInfoEscapedBytes;
}

int InfoStep::integerValue(const QString &text)
{
    // Only a leading run of digits counts, after optional blanks and one sign. " 17 år" gives 17,
    // "17.9" gives 17, and "år 17" gives 0 because the match is anchored at the start.
    static const QRegularExpression leading(QStringLiteral("^\\s*[+-]?\\d+"));
    const auto match = leading.match(text);
    if (!match.hasMatch())
        return 0;
    // Parsed as a double and clamped, so a huge digit run like "99999999999" becomes INT_MAX
    // instead of overflowing.
    const double value = match.captured().trimmed().toDouble();
    return int(
        std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

double InfoStep::decimalValue(const QString &text)
{
    // Also takes a fraction and an exponent: "49.5" gives 49.5, ".5" gives 0.5 and "1e2" gives
    // 100. Without a leading number the result is 0.
    static const QRegularExpression leading(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const auto match = leading.match(text);
    return match.hasMatch() ? match.captured().trimmed().toDouble() : 0;
}

const Ref<View> &InfoStep::build()
{
    const double W = m_screen.screen.screenWidth;
    const double H = m_screen.screen.screenHeight;
    // The step sits at x = 2·W beside the first two steps; its back action returns to step 2.
    m_setUpView3 = m_wizard.stepScreen(
        QStringLiteral("setUpView3"), 2 * W, QStringLiteral("Info"), [this] { m_wizard.goBackToStep2(); });
    // Starts 70 below the top and leaves 130 of the screen height outside the scroll area.
    m_scroll = ScrollView::create(QRectF(0, 70, W, H - 130));
    m_scroll->setName(QStringLiteral("setupScroll"));
    m_scroll->setContentSize(QSizeF(W, kContentHeight));
    m_setUpView3->addSubview(m_scroll);
    buildTexts(W);
    // The choices start 22 below the age field, which buildTexts must already have made.
    buildChoices(W, m_ageText->frame().bottom() + 22);

    auto complete = m_wizard.bottomButton(QStringLiteral("completeButton"), QStringLiteral("Fullfør"));
    complete->setBackgroundColor(palette::buttonGreen());
    complete->addTarget(ControlEvent::TouchUpInside, [this](Control &b) { completeProfile(b); });
    m_setUpView3->addSubview(complete);
    return m_setUpView3;
}

Ref<TextField> InfoStep::makeField(const QRectF &frame, const QString &placeholder)
{
    auto field = TextField::create(frame);
    field->setBackgroundColor(Qt::white);
    field->setBorder(0.5, fieldBorder());
    field->setFont(helveticaLight());
    field->setPlaceholder(placeholder);
    // An empty 5-point left view pads the typed text away from the border.
    field->setLeftView(View::create(QRectF(0, 0, 5, frame.height())));
    field->setReturnKeyType(ReturnKeyType::Done);
    // Return ends editing on the whole root and refuses the return itself.
    field->onShouldReturn = [this](TextField &) {
        m_screen.root->endEditing();
        return false;
    };
    return field;
}

void InfoStep::buildTexts(double W)
{
    const MyUser &user = m_member.myUser;
    auto title = looks::centredLabel(QStringLiteral("Kort beskrivelse"), 5, W, fonts::ubuntuLight(18));
    m_scroll->addSubview(title);

    m_setupInfoTextView = TextView::create(QRectF(10, title->frame().bottom() + 10, W - 20, 80));
    m_setupInfoTextView->setName(QStringLiteral("setupInfoTextView"));
    m_setupInfoTextView->setAccessibilityLabel(QStringLiteral("Kort beskrivelse"));
    m_setupInfoTextView->setBackgroundColor(Qt::white);
    m_setupInfoTextView->setBorder(0.5, fieldBorder());
    m_setupInfoTextView->setFont(helveticaLight());
    m_setupInfoTextView->setReturnKeyType(ReturnKeyType::Done);
    // Stored info of five characters or fewer shows the grey placeholder instead.
    const bool hasInfo = user.infoText.size() > 5;
    m_setupInfoTextView->setText(hasInfo ? user.infoText : placeholder);
    m_setupInfoTextView->setTextColor(hasInfo ? palette::darkGrey() : palette::lightGrey());
    TextView &info = *m_setupInfoTextView;
    // The handlers hold a reference to the view they belong to, so they live exactly as long as it
    // does. Focus on the info text removes the Lukk key, which belongs to the age field.
    info.onDidBeginEditing = [this, &info] {
        removeDoneButton();
        if (info.text() == placeholder) {
            info.setText(QString());
            info.setTextColor(Qt::black);
        }
    };
    // An emptied text falls back to the placeholder, so the view is never blank while unfocused.
    info.onDidEndEditing = [&info] {
        if (info.text().isEmpty()) {
            info.setText(placeholder);
            info.setTextColor(palette::lightGrey());
        }
    };
    // A typed line break ends editing; the break itself stays in the text.
    info.shouldChangeText = [this, &info](const QString &proposed) {
        // Only growing edits are checked against the service limits, so deletions and same-length
        // replacements always pass.
        if (proposed.size() > info.text().size() && !fitsTheService(proposed))
            return false;
        // Set when the proposal has more line breaks than the current text. It is acted on in
        // onTextChanged, after the text really changed.
        m_endEditingAfterChange = proposed.count(QLatin1Char('\n')) > info.text().count(QLatin1Char('\n'));
        return true;
    };
    info.onTextChanged = [this, &info] {
        // The flag is read and reset in one step, so a single line break ends editing only once.
        if (std::exchange(m_endEditingAfterChange, false))
            info.resignFirstResponder();
    };
    m_scroll->addSubview(m_setupInfoTextView);

    const double y = m_setupInfoTextView->frame().bottom() + 20;
    const double width = (W - 25) / 2;
    m_ageText = makeField(QRectF(10, y, width, 30), QStringLiteral("alder"));
    m_ageText->setName(QStringLiteral("ageText"));
    m_ageText->setKeyboardType(KeyboardType::NumberPad);
    // An age of 0 or less leaves the field empty, so its placeholder shows.
    if (user.age > 0)
        m_ageText->setText(QString::number(user.age));
    // Only the age field gets the Lukk key; the nickname field and the info text remove it.
    m_ageText->onDidBeginEditing = [this] { keyboardWillShow2(); };
    m_scroll->addSubview(m_ageText);

    m_displayNameText = makeField(QRectF(W / 2 + 2.5, y, width, 30), QStringLiteral("kallenavn"));
    m_displayNameText->setName(QStringLiteral("displayNameText"));
    if (!user.displayName.isEmpty())
        m_displayNameText->setText(user.displayName);
    m_displayNameText->onDidBeginEditing = [this] { removeDoneButton(); };
    m_scroll->addSubview(m_displayNameText);
}

void InfoStep::buildChoices(double W, double top)
{
    MemberLists &s = m_member;
    Toolkit &kit = m_screen.kit;
    auto separator
        = ImageView::create(kit.image(QStringLiteral("separatorline")), QRectF(10, top, W - 20, 1));
    m_scroll->addSubview(separator);

    const double half = (W - 20) / 2;
    const double genderTop = separator->frame().bottom() + 20;
    auto genderButton = [&](const QString &name, const QString &title, double x) {
        auto button = looks::choiceButton(kit, QRectF(x, genderTop, half, 50), name, title, 15);
        button->addTarget(
            ControlEvent::TouchUpInside, [this](Control &b) { setGender(static_cast<Button &>(b)); });
        m_scroll->addSubview(button);
        return button;
    };
    m_bigBoyButton = genderButton(QStringLiteral("bigBoyButton"), QStringLiteral("Gutt"), 10);
    m_bigGirlButton = genderButton(QStringLiteral("bigGirlButton"), QStringLiteral("Jente"), W / 2);
    // A member with no sex stored yet starts as "gutt". Any other value than "gutt" selects the
    // girl button.
    const bool boy = s.myUser.sex.isEmpty() || s.myUser.sex == QLatin1String("gutt");
    setGender(boy ? *m_bigBoyButton : *m_bigGirlButton);

    // The cohort: a JSON null goes out as 2015 unless the member picks one.
    m_bigKullButton = looks::disclosureButton(
        kit, QRectF(10, m_bigBoyButton->frame().bottom() + 20, W - 20, 50), fonts::ubuntuLight(15));
    m_bigKullButton->setName(QStringLiteral("bigKullButton"));
    qsizetype kull = 0;
    // Fills a JSON null with "2015" in the member record itself, so the value is kept even if the
    // member never opens the picker.
    if (s.myUser.vakoKull.isNull())
        s.myUser.vakoKull = QStringLiteral("2015");
    // Finds the entry whose "Vako "-prefixed form equals the stored cohort, stopping at the first
    // match. A match at index 0 and no match both leave kull at 0.
    for (qsizetype i = 0; i < s.setupKullArray.size() && kull == 0; ++i) {
        if (QStringLiteral("Vako ") + s.setupKullArray.at(i) == s.myUser.vakoKull)
            kull = i;
    }
    // With an empty list the button reads "Velg kull".
    const QString firstKull = s.setupKullArray.value(0, QStringLiteral("Velg kull"));
    // Index 0 is shown bare, while any later match is shown with the "Vako " prefix.
    m_bigKullButton->setTitle(kull == 0 ? firstKull : QStringLiteral("Vako ") + s.setupKullArray.at(kull));
    m_bigKullButton->addTarget(ControlEvent::TouchUpInside,
        [this](Control &b) { m_cohorts.showVakoKull(static_cast<Button &>(b)); });
    m_scroll->addSubview(m_bigKullButton);

    m_bigSchoolButton = looks::disclosureButton(
        kit, QRectF(10, m_bigKullButton->frame().bottom() + 20, W - 20, 50), fonts::ubuntuLight(15));
    m_bigSchoolButton->setName(QStringLiteral("bigSchoolButton"));
    qsizetype school = 0;
    // A null school becomes "Velg skole" in the record. A school that is not in the list gives
    // indexOf −1, clamped to 0, so the first entry is shown.
    if (s.myUser.school.isNull())
        s.myUser.school = QStringLiteral("Velg skole");
    else
        school = std::max<qsizetype>(0, s.setupSchoolArray.indexOf(s.myUser.school));
    m_bigSchoolButton->setTitle(s.setupSchoolArray.value(school, QStringLiteral("Velg skole")));
    m_bigSchoolButton->addTarget(ControlEvent::TouchUpInside,
        [this](Control &b) { m_schools.showSchoolView(static_cast<Button &>(b)); });
    m_scroll->addSubview(m_bigSchoolButton);
}

void InfoStep::setGender(Button &sender)
{
    m_screen.kit.buttonReleaseAnim(sender.ref());
    m_screen.root->endEditing();
    // Tells the two buttons apart by identity; any sender other than the boy button counts as the
    // girl.
    const bool boy = &sender == m_bigBoyButton.get();
    looks::choose(sender, boy ? *m_bigGirlButton : *m_bigBoyButton);
    m_member.myUser.sex = boy ? QStringLiteral("gutt") : QStringLiteral("jente");
}

void InfoStep::completeProfile(Control &sender)
{
    // Emitted before the entries are checked, so listeners hear it even when an alert then refuses
    // them.
    completePressed();
    if (const Ref<Button> &search = m_mainSearchButton)
        m_screen.root->bringSubviewToFront(search.get());
    m_screen.kit.buttonReleaseAnim(sender.ref());

    const QString nickname = m_displayNameText->text();
    const QString age = m_ageText->text();
    if (refuseEntries(nickname, age))
        return;

    MemberLists &s = m_member;
    // A copy taken before any field is overwritten; completed receives it to compare against the
    // new profile.
    const MyUser previous = s.myUser;
    s.myUser.displayName = nickname;
    s.myUser.infoText = m_setupInfoTextView->text();
    // Stores the integer part only, so "17.9" is saved as 17.
    s.myUser.age = integerValue(age);
    s.myUser.hasProfile = true;
    // Listeners run before the section switches and the step fades out.
    completed(previous);
    m_navigator.setSection(Section::Profile);
    finishCompletion();
}

bool InfoStep::refuseEntries(const QString &nickname, const QString &age)
{
    const int a = integerValue(age);
    // Accepted only when a nickname exists, the integer age is at least 16 and the decimal age is
    // under 50. For example "49.5" passes, because its integer part is 49 and its decimal value is
    // below 50.
    if (!nickname.isEmpty() && a >= 16 && decimalValue(age) < 50)
        return false;
    auto refuse = [this](const QString &title, const QString &message, const Ref<TextField> &focus) {
        m_alerts.show(title, message, QStringLiteral("OK"));
        focus->becomeFirstResponder();
    };
    // The checks run in this order and only the first failure alerts. A non-empty age without
    // leading digits, such as "abc", reads as 0 and gets the 16-year alert.
    if (age.isEmpty())
        refuse(QStringLiteral("Mangler alder"), QStringLiteral("Du må oppgi alderen din"), m_ageText);
    else if (a <= 15)
        refuse(QStringLiteral("Aldersgrense 16 år"),
            QStringLiteral("Du må minst være 16 år for å bruke VakoMatch"), m_ageText);
    else if (a >= 50)
        refuse(QStringLiteral("Aldersgrense"),
            QStringLiteral("%1 år? Really?\nOppgi den EKTE alderen din ;)").arg(a), m_ageText);
    else if (nickname.isEmpty())
        refuse(QStringLiteral("Mangler kallenavn"),
            QStringLiteral("Du må velge et kallenavn du vil bruke i VakoMatch. Gjerne fornavnet ditt :)"),
            m_displayNameText);
    return true;
}

void InfoStep::finishCompletion()
{
    const Ref<Button> &search = m_mainSearchButton;
    // Over 0.3 s it fades the search button in, when it exists, and fades step 3 out; the wizard
    // then clears step 3.
    m_screen.kit.animator().animate(
        0.3,
        [&](AnimationChanges &c) {
            if (search)
                c.setAlpha(search, 1);
            c.setAlpha(m_setUpView3, 0);
        },
        [&wizard = m_wizard](bool) { wizard.clearStep3View(); });
}

void InfoStep::clear()
{
    // The Lukk key sits on the root, not inside step 3, so it must be removed separately.
    removeDoneButton();
    if (m_setUpView3)
        m_setUpView3->removeFromSuperview();
    m_setUpView3.reset();
    m_scroll.reset();
    m_setupInfoTextView.reset();
    m_ageText.reset();
    m_displayNameText.reset();
    m_bigBoyButton.reset();
    m_bigGirlButton.reset();
    m_bigKullButton.reset();
    m_bigSchoolButton.reset();
}

void InfoStep::keyboardWillShow2()
{
    // Removing first keeps at most one Lukk key alive when the age field is focused again.
    removeDoneButton();
    auto key = Button::create(QRectF(QPointF(), kDoneKeySize));
    key->setName(QStringLiteral("keyboardDoneButton"));
    Toolkit &kit = m_screen.kit;
    key->setBackgroundImage(kit.image(QStringLiteral("doneButtonNormal.png")));
    key->setBackgroundImage(kit.image(QStringLiteral("doneButtonPressed.png")), ControlState::Highlighted);
    key->setTitle(QStringLiteral("Lukk"));
    key->setTitleColor(Qt::black);
    key->setTitleFont(fonts::helveticaMedium(16));
    // Starts invisible and fades in once it is placed.
    key->setAlpha(0);
    key->addTarget(ControlEvent::TouchUpInside, [this](Control &) {
        m_screen.root->endEditing();
        removeDoneButton();
    });
    m_keyboardDoneButton = key;
    WeakRef<Button> weak = key;
    // Placement waits for a later turn of the run loop, when the keyboard height can be read. The
    // weak reference lets a key removed or replaced in the meantime be dropped instead of added.
    m_loop.post([this, weak] {
        auto key = weak.lock();
        if (!key || key != m_keyboardDoneButton)
            return;
        // On a phone the key sits on the numeric keypad's empty lower-left key. A keyboard area too low to
        // hold it (the desktop's, 0 by default) leaves it just above the step's bottom button, at the left.
        const double H = m_display.height();
        // With a screen height of 800 and a keyboard at least 53 high, y is 747. With a keyboard
        // height of 0, y is 800 − 60 − 53 = 687.
        const double y = m_display.keyboardHeight() >= kDoneKeySize.height() ? H - kDoneKeySize.height()
                                                                             : H - 60 - kDoneKeySize.height();
        key->setOrigin(QPointF(0, y));
        m_screen.root->addSubview(key);
        m_screen.kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setAlpha(key, 1); });
    });
}

void InfoStep::removeDoneButton()
{
    if (m_keyboardDoneButton)
        m_keyboardDoneButton->removeFromSuperview();
    m_keyboardDoneButton.reset();
}

} // namespace vk
