// Sign-in: the welcome screen, the form, the request and reading the member's data from its answer.
#include "app/account/SignIn.h"

#include "app/account/SignInAnswer.h"
#include "app/account/SiteToken.h"
#include "app/model/MemberLists.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/ScreenState.h"
#include "app/model/Session.h"
#include "app/model/SessionEvents.h"
#include "app/profile/PickerLists.h"
#include "app/service/FieldLimits.h"
#include "app/service/JsonFields.h"
#include "app/service/MatchService.h"
#include "app/shell/Alerts.h"
#include "app/shell/Fonts.h"
#include "app/shell/MainScreen.h"
#include "app/shell/MainViews.h"
#include "app/shell/Palette.h"
#include "app/shell/SiteBrowser.h"
#include "app/shell/Toolkit.h"
#include "platform/Platform.h"
#include "platform/animation/Animator.h"
#include "platform/core/RunLoop.h"
#include "platform/storage/Keychain.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSignIn, "vk.signin")

namespace vk {

void SignIn::setUpMainScreen()
{
    const ScreenState &s = m_screen.screen;
    Toolkit &kit = m_screen.kit;
    const double W = s.screenWidth;
    const double H = s.screenHeight;
    m_navigator.setSection(Section::Home);

    m_loginBack = ImageView::create(kit.image(QStringLiteral("welcomeback.png")), QRectF(0, 0, W, H));
    m_loginBack->setName(QStringLiteral("loginBack"));
    m_loginBack->setBackgroundColor(Toolkit::colorWithHexString(QStringLiteral("000000")));
    m_loginBack->setUserInteractionEnabled(true);
    m_screen.root->addSubview(m_loginBack);

    auto logo = kit.centredHalfSizeImage(QStringLiteral("vakologo.png"), H / 5);
    logo->setName(QStringLiteral("vakologo"));
    m_loginBack->addSubview(logo);

    auto text = TextView::create(QRectF((W - 300) / 2, logo->frame().bottom(), 300, 150));
    text->setName(QStringLiteral("welcomeText"));
    text->setBackgroundColor(Qt::transparent);
    text->setTextColor(palette::darkGrey());
    text->setFont(fonts::latoRegular(16));
    text->setTextAlignment(TextAlignment::Center);
    text->setEditable(false);
    text->setUserInteractionEnabled(false);
    text->setTextInsets({ 0, 5, 0, 5 });
    text->setText(
        QStringLiteral("\nDenne appen krever at du er registrert som medlem på Vakonett\n\nBruk e-post og "
                       "passord fra din\nVakonett-profil for å logge inn\n\n"));
    m_loginBack->addSubview(text);

    auto signInButton = Button::create(QRectF(10, H - 135, W - 20, 50));
    signInButton->setName(QStringLiteral("welcomeLoginButton"));
    signInButton->setBackgroundImage(kit.image(QStringLiteral("fullengthbuttonback.png")));
    signInButton->setTitle(QStringLiteral("Logg inn med din Vakonett-konto"));
    signInButton->setTitleColor(Qt::white);
    signInButton->setTitleFont(fonts::latoBold(16));
    const Image userIcon = kit.image(QStringLiteral("usericon.png"));
    auto icon = ImageView::create(userIcon, QRectF(QPointF(10, 18), userIcon.size() / 3.5));
    signInButton->addSubview(icon);
    signInButton->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonPressAnim(b.ref()); });
    signInButton->addTarget(ControlEvent::TouchUpInside, [this](Control &b) { gotoLoginView(&b); });
    m_loginBack->addSubview(signInButton);

    auto linkButton = [&](const QString &name, const QString &title, double y) {
        auto button = Button::create(QRectF(10, y, W - 20, 30));
        button->setName(name);
        button->setTitle(title);
        button->setTitleColor(palette::darkGrey());
        button->setTitleFont(fonts::latoBold(13));
        button->setAlpha(0.65);
        m_loginBack->addSubview(button);
        return button;
    };
    m_forgotPasswordButton = linkButton(QStringLiteral("forgotPasswordButton"),
        QStringLiteral("Glemt passord? Trykk her"), signInButton->frame().bottom() + 10);
    m_forgotPasswordButton->addTarget(
        ControlEvent::TouchUpInside, [this](Control &b) { startForgotPassword(&b); });
    m_registerButton = linkButton(QStringLiteral("registerButton"), QStringLiteral("Bli medlem"),
        m_forgotPasswordButton->frame().bottom());
    m_registerButton->addTarget(ControlEvent::TouchUpInside, [this](Control &b) { startRegister(&b); });
}

Ref<TextField> SignIn::makeField(double y, const QString &placeholder, const QString &icon)
{
    const double W = m_screen.screen.screenWidth;
    auto field = TextField::create(QRectF(10, y, W - 20, 40));
    field->setBackgroundColor(Toolkit::colorWithHexString(QStringLiteral("E9E9E9")));
    field->setFont(fonts::latoRegular(13));
    field->setTextColor(Qt::black);
    field->setPlaceholder(placeholder);
    field->setAutocapitalization(Autocapitalization::None);
    auto margin = View::create(QRectF(0, 0, 55, 40));
    auto strip = View::create(QRectF(0, 0, 50, 40));
    strip->setBackgroundColor(Toolkit::colorWithHexString(QStringLiteral("393939")));
    const Image picture = m_screen.kit.image(icon);
    QSizeF iconSize = picture.size();
    iconSize.scale(22, 22, Qt::KeepAspectRatio);
    auto iconView = ImageView::create(
        picture, QRectF(QPointF((50 - iconSize.width()) / 2, (40 - iconSize.height()) / 2), iconSize));
    strip->addSubview(iconView);
    margin->addSubview(strip);
    field->setLeftView(margin);
    return field;
}

void SignIn::gotoLoginView(Control *sender)
{
    if (sender)
        m_screen.kit.buttonReleaseAnim(sender->ref());
    buildLoginPanel();
    buildCredentialFields();
    fillStoredCredentials();
    buildLoginButtons();
    slideInLoginView();
}

void SignIn::buildLoginPanel()
{
    Toolkit &kit = m_screen.kit;
    const double W = m_screen.screen.screenWidth;
    const double H = m_screen.screen.screenHeight;
    if (m_loginView)
        m_loginView->removeFromSuperview();

    m_loginView = View::create(QRectF(0, H, W, H));
    m_loginView->setName(QStringLiteral("loginView"));
    m_loginView->setBackgroundColor(Qt::white);
    m_screen.root->addSubview(m_loginView);

    auto bar = kit.generateTopBar(QStringLiteral("Logg inn"));
    m_loginView->addSubview(bar);
    const QSizeF closeSize = kit.halfSize(QStringLiteral("closebutton.png"));
    auto close
        = kit.halfSizeImageButton(QStringLiteral("closebutton.png"), QPointF(W - closeSize.width() + 10, 5));
    close->setName(QStringLiteral("closeLoginButton"));
    close->setAccessibilityLabel(QStringLiteral("Lukk"));
    close->setCancel(true);
    close->addTarget(ControlEvent::TouchUpInside, [this](Control &b) { closeLoginView(&b); });
    bar->addSubview(close);
}

void SignIn::buildCredentialFields()
{
    m_usernameText = makeField(80, QStringLiteral("e-postadresse"), QStringLiteral("usericon.png"));
    m_usernameText->setName(QStringLiteral("usernameText"));
    m_usernameText->setKeyboardType(KeyboardType::EmailAddress);
    m_usernameText->setReturnKeyType(ReturnKeyType::Next);
    m_usernameText->onShouldReturn = [this](TextField &) {
        m_passwordText->becomeFirstResponder();
        return false;
    };
    m_loginView->addSubview(m_usernameText);

    m_passwordText = makeField(
        m_usernameText->frame().bottom() + 10, QStringLiteral("passord"), QStringLiteral("keyicon"));
    m_passwordText->setName(QStringLiteral("passwordText"));
    m_passwordText->setSecureTextEntry(true);
    m_passwordText->setReturnKeyType(ReturnKeyType::Done);
    m_passwordText->onShouldReturn = [this](TextField &) {
        startLogin(m_loginButton.get());
        return false;
    };
    m_loginView->addSubview(m_passwordText);
}

void SignIn::fillStoredCredentials()
{
    Preferences &prefs = m_platform.preferences;
    if (const auto user = prefs.textValue(keys::username))
        m_usernameText->setText(*user);
    if (const auto password = m_platform.keychain.password(keys::password))
        m_passwordText->setText(*password);
    formFilled();
}

void SignIn::buildLoginButtons()
{
    Toolkit &kit = m_screen.kit;
    const double W = m_screen.screen.screenWidth;
    const double H = m_screen.screen.screenHeight;
    m_loginButton = Button::create(QRectF(10, m_passwordText->frame().bottom() + 10, W - 20, 50));
    m_loginButton->setName(QStringLiteral("loginButton"));
    m_loginButton->setBackgroundImage(kit.image(QStringLiteral("fullengthbuttonback.png")));
    m_loginButton->setTitle(QStringLiteral("Logg inn"));
    m_loginButton->setTitleColor(Qt::white);
    m_loginButton->setTitleFont(fonts::latoBold(13));
    const Image userIcon = kit.image(QStringLiteral("usericon.png"));
    m_loginButton->addSubview(ImageView::create(userIcon, QRectF(QPointF(10, 18), userIcon.size() / 3.5)));
    m_loginButton->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonPressAnim(b.ref()); });
    m_loginButton->addTarget(ControlEvent::TouchUpInside, [this](Control &b) { startLogin(&b); });
    m_loginView->addSubview(m_loginButton);

    auto closeButton = Button::create(QRectF(10, H - 60, W - 20, 50));
    closeButton->setName(QStringLiteral("closeButton"));
    closeButton->setBackgroundColor(palette::greyButton());
    closeButton->setTitle(QStringLiteral("Lukk"));
    closeButton->setCancel(true);
    closeButton->setTitleColor(Qt::white);
    closeButton->setTitleFont(fonts::latoBold(13));
    closeButton->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonPressAnim(b.ref()); });
    closeButton->addTarget(ControlEvent::TouchUpInside, [this](Control &b) { closeLoginView(&b); });
    m_loginView->addSubview(closeButton);

    m_forgotPasswordButton = Button::create(QRectF(0, m_loginButton->frame().bottom() + 5, W, 30));
    m_forgotPasswordButton->setName(QStringLiteral("forgotPasswordButton"));
    m_forgotPasswordButton->setTitle(QStringLiteral("Glemt passord? Trykk her"));
    m_forgotPasswordButton->setTitleColor(palette::captionGrey());
    m_forgotPasswordButton->setTitleFont(fonts::helveticaLight(13));
    m_forgotPasswordButton->addTarget(
        ControlEvent::TouchUpInside, [this](Control &b) { startForgotPassword(&b); });
    m_loginView->addSubview(m_forgotPasswordButton);
}

void SignIn::slideInLoginView()
{
    m_screen.kit.animator().animate(0.35, [&](AnimationChanges &c) { c.setY(m_loginView, 0); });
    m_platform.runLoop.afterNamed(QStringLiteral("focusUsername"), 0.35, [this] { focusUsername(); });
}

void SignIn::closeLoginView(Control *sender)
{
    if (sender)
        m_screen.kit.buttonReleaseAnim(sender->ref());
    if (!m_loginView)
        return;
    m_loginView->endEditing();
    m_screen.kit.animator().animate(
        0.3, [&](AnimationChanges &c) { c.setY(m_loginView, m_screen.screen.screenHeight); });
    m_platform.runLoop.afterNamed(QStringLiteral("clearLoginView"), 0.31, [this] { clearLoginView(); });
}

void SignIn::clearLoginView()
{
    if (m_loginView)
        m_loginView->removeFromSuperview();
}

void SignIn::focusUsername()
{
    if (m_usernameText)
        m_usernameText->becomeFirstResponder();
}

void SignIn::enableButtons(bool enabled)
{
    for (const auto &button : { m_forgotPasswordButton, m_registerButton, m_loginButton }) {
        if (button)
            button->setEnabled(enabled);
    }
}

void SignIn::startLogin(Control *sender)
{
    if (!m_loginView)
        return;
    m_loginView->endEditing();
    if (sender)
        m_screen.kit.buttonReleaseAnim(sender->ref());
    const QString email = m_usernameText->text();
    const QString password = m_passwordText->text();
    if (email.isEmpty() || password.isEmpty()) {
        m_alerts.show(QStringLiteral("Manglende opplysninger"),
            email.isEmpty() ? QStringLiteral("Du må oppgi brukernavnet ditt")
                            : QStringLiteral("Du må oppgi passordet ditt"),
            QStringLiteral("OK"));
        (email.isEmpty() ? m_usernameText : m_passwordText)->becomeFirstResponder();
        return;
    }
    enableButtons(false);
    if (m_loginAI)
        m_loginAI->removeFromSuperview();
    m_loginAI = ActivityIndicator::create(ActivityIndicator::Style::White);
    m_loginAI->setName(QStringLiteral("loginAI"));
    m_loginAI->setOrigin(QPointF(20, 15));
    m_loginButton->addSubview(m_loginAI);
    m_loginAI->startAnimating();

    m_persistence.setText(keys::username, email);
    if (!m_platform.keychain.setPassword(keys::password, password))
        qCWarning(lcSignIn) << "the password could not be stored in the keychain";

    m_service.send(
        Endpoint::Login, QList<EndpointArg> { email, password },
        [this](const HttpResponse &r) { loginSuccess(r); }, [this](const HttpError &e) { loginFailed(e); });
}

void SignIn::loginSuccess(const HttpResponse &response)
{
    Session &s = m_session;
    m_browser.removeMobWeb();
    if (m_loginAI)
        m_screen.kit.minimizeButton(m_loginAI);
    enableButtons(true);

    if (!isMemberAnswer(response)) {
        m_screen.kit.shake(m_loginView);
        return;
    }
    // The member's records are stored before the sign-in itself: a stored sign-in always has its member,
    // even when the process ends at the next moment (the terms refused, the app sent to the background).
    fillRecords(response);
    s.isLoggedIn = true;
    m_persistence.setBool(keys::isLoggedIn, true);
    m_platform.preferences.flush();
    animateLoginOut();
    m_sessionEvents.signedIn(SignedInBy::SignInAnswer);
}

bool SignIn::isMemberAnswer(const HttpResponse &response)
{
    if (response.text().size() < kMinimumAnswerLength) {
        qCInfo(lcSignIn) << "sign-in refused";
        return false;
    }
    // An error page or a damaged answer is no sign-in: without the member's id no request could be made.
    if (response.status < 200 || response.status > 299) {
        qCWarning(lcSignIn) << "sign-in failed: the match service answered with status" << response.status;
        return false;
    }
    const QJsonValue answer = response.json();
    if (!answer.isObject() || limits::text(answer, QLatin1String("userID")).isEmpty()) {
        qCWarning(lcSignIn) << "sign-in failed: the answer carries no member id";
        return false;
    }
    return true;
}

void SignIn::fillRecords(const HttpResponse &response)
{
    MemberLists &s = m_member;
    Session &session = m_session;
    Persistence &store = m_persistence;
    SignInAnswer answer = SignInAnswer::read(response.json());

    session.myToken = answer.myToken;
    m_siteToken.keepToken(session.myToken);

    s.myMatches = std::move(answer.matches);
    s.myGalleryArray = std::move(answer.images);
    PickerLists::setSchools(s, answer.schools);
    if (s.setupSchoolArray.size() > 1)
        store.saveSchoolLists();
    if (!s.myGalleryArray.isEmpty())
        store.saveMyGalleryArray();

    s.myUser = answer.user;
    s.myUserArray = { answer.user };
    store.setBool(keys::hasProfile, answer.user.hasProfile);
    store.saveLoginInfo();
}

void SignIn::loginFailed(const HttpError &error)
{
    qCInfo(lcSignIn) << "sign-in got no answer:" << error.message;
    m_screen.kit.shake(m_loginView);
    if (m_loginAI)
        m_loginAI->removeFromSuperview();
    m_loginAI.reset();
    enableButtons(true);
}

void SignIn::animateLoginOut()
{
    m_mainScreen.setUpMainView();
    closeLoginView(m_loginButton.get());
    m_browser.removeMobWeb();
    Animator &animator = m_screen.kit.animator();
    animator.animate(
        0.4, [&](AnimationChanges &c) { c.setScale(m_loginBack, 0.95); }, {}, Curve::EaseInOut);
    animator.animate(
        0.3,
        [&](AnimationChanges &c) {
            QPointF centre = m_mainViews.mainScroll->center();
            centre.setX(m_screen.screen.screenWidth / 2);
            c.setCenter(m_mainViews.mainScroll, centre);
        },
        {}, Curve::EaseInOut);
}

void SignIn::startForgotPassword(Control *sender)
{
    m_screen.root->endEditing();
    if (sender)
        m_screen.kit.buttonReleaseAnim(sender->ref());
    m_browser.openPopUpPage(
        QStringLiteral("Glemt passord"), m_session.baseURL + QStringLiteral("/password/recover"));
}

void SignIn::startRegister(Control *sender)
{
    m_screen.root->endEditing();
    if (sender)
        m_screen.kit.buttonReleaseAnim(sender->ref());
    m_browser.openPopUpPage(
        QStringLiteral("Bli medlem"), m_session.baseURL + QStringLiteral("/account/register"));
    m_alerts.show(QStringLiteral("Viktig ang. registrering"),
        QStringLiteral("Husk å lukk registreringsvinduet med krysset øverst til høyre etter at du har "
                       "registrert deg og trykk deretter på \"Logg inn med din Vakonett-konto\""),
        QStringLiteral("OK"));
}

void SignIn::resetForSignOut()
{
    if (m_loginBack)
        m_loginBack->setTransform(Transform());
    if (m_usernameText)
        m_usernameText->setText(QString());
    if (m_passwordText)
        m_passwordText->setText(QString());
}

} // namespace vk
