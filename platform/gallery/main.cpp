// vakonett-gallery: one of each view type, an alert and a few animations on the real run loop and renderer,
// so anyone can see the platform layer work (and the automation driver can drive it).
#include "platform/animation/Animator.h"
#include "platform/automation/AutomationServer.h"
#include "platform/core/QtRunLoop.h"
#include "platform/render/QuickRenderer.h"
#include "platform/render/QuickWebEngine.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertCenter.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLibrary.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WebView.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <cmath>
#include <set>

// Log category for the gallery's command-line errors.
Q_LOGGING_CATEGORY(lcGallery, "vk.gallery")

namespace vk {
namespace {

const QColor kBlue(0x17, 0x97, 0xBA);
const QColor kGreen(0x42, 0xC4, 0x76);
const QColor kDarkGrey(0x33, 0x33, 0x33);
const QColor kFieldGrey(0xE9, 0xE9, 0xE9);

// A whole HTML page, loaded through a data URL in addWebView. Its title element is what the
// screenshot wait in main looks for.
const char *const kPage = "<html><head><title>Galleri-side</title><style>"
                          "body{margin:0;font-family:Lato,sans-serif;background:#1797BA;color:white}"
                          "h1{font-size:18px;margin:10px 12px 4px}p{font-size:13px;margin:0 12px}"
                          "</style></head><body><h1>En nettside i appen</h1>"
                          "<p>Denne siden er lastet i en WebEngine-visning.</p></body></html>";

// Defaults: a port of -1 means no automation server, and an empty screenshot path means the
// gallery runs until its window closes.
struct Options
{
    QSizeF screen { 375, 667 };
    int automationPort = -1;
    QString screenshot;
    bool showAlert = false;
};

// Returns nullopt after logging when a value is malformed, and main then exits with status 2.
// QCommandLineParser::process handles --help itself.
std::optional<Options> parseOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows every view type of the Vakonett platform layer."));
    parser.addHelpOption();
    const QCommandLineOption screen(
        QStringLiteral("screen"), QStringLiteral("Screen size in points."), QStringLiteral("WxH"));
    const QCommandLineOption automation(QStringLiteral("automation"),
        QStringLiteral("Automation driver port on 127.0.0.1."), QStringLiteral("PORT"));
    const QCommandLineOption shot(QStringLiteral("screenshot"),
        QStringLiteral("Write a screenshot after about 1 s and exit."), QStringLiteral("PATH"));
    const QCommandLineOption alert(
        QStringLiteral("alert"), QStringLiteral("Show the alert with a secure text field at once."));
    parser.addOptions({ screen, automation, shot, alert });
    parser.process(arguments);
    Options options;
    if (parser.isSet(screen)) {
        // "375x667" splits into two parts. "375" alone, "375x667x1" or non-numbers give 0, which
        // fails the range check.
        const QStringList parts = parser.value(screen).split(QLatin1Char('x'));
        const int w = parts.size() == 2 ? parts[0].toInt() : 0;
        const int h = parts.size() == 2 ? parts[1].toInt() : 0;
        if (w < 200 || h < 300 || w > 2000 || h > 3000) {
            qCCritical(lcGallery) << "--screen wants WxH, such as 375x667";
            return std::nullopt;
        }
        options.screen = QSizeF(w, h);
    }
    if (parser.isSet(automation)) {
        bool valid = false;
        options.automationPort = parser.value(automation).toInt(&valid);
        // Port 0 passes this check.
        if (!valid || options.automationPort < 0 || options.automationPort > 65535) {
            qCCritical(lcGallery) << "--automation wants a port number";
            return std::nullopt;
        }
    }
    // Empty when --screenshot is not given.
    options.screenshot = parser.value(shot);
    options.showAlert = parser.isSet(alert);
    return options;
}

// The screen: built once, then left to the member (or the automation driver).
class Gallery final
{
public:
    // Holds references only, so all four objects must outlive the gallery. main ensures this by
    // constructing them first.
    Gallery(Screen &screen, AlertCenter &alerts, const ImageLibrary &images, WebEngine &web)
        : m_screen(screen)
        , m_alerts(alerts)
        , m_images(images)
        , m_web(web)
    {
    }

    void build();
    void showAlert();
    [[nodiscard]] const Ref<WebView> &webView() const { return m_webView; }

private:
    // All animations go through the screen's animator.
    [[nodiscard]] Animator &animator() const { return m_screen.animator(); }
    void addTopBar();
    double addLabels(double y);
    double addButtons(double y);
    double addImages(double y);
    double addTextInputs(double y);
    double addSliderAndSpinners(double y);
    double addTable(double y);
    double addPictureStrip(double y);
    double addWebView(double y);
    void pressSpring(const Ref<Button> &button);
    void pulse();
    void shake(const Ref<View> &view);

    Screen &m_screen;
    AlertCenter &m_alerts;
    const ImageLibrary &m_images;
    WebEngine &m_web;
    double m_width = 0;
    Ref<ScrollView> m_scroll;
    Ref<ImageView> m_blueCircle;
    Ref<TextField> m_field;
    Ref<Label> m_status;
    Ref<WebView> m_webView;
    // Flat row numbers, counted across all sections of the contact table, that show a checkmark. 1
    // and 4 are Astrid Berg and Bård Moe.
    std::set<int> m_checked { 1, 4 };
};

// Call once, after the screen has its size. Each add step takes the next free y inside the scroll
// view and returns the y below what it placed, so the content height is every block stacked, with
// 8 points above the first.
void Gallery::build()
{
    m_width = m_screen.width();
    const Ref<View> &window = m_screen.window();
    // A full-screen picture behind everything, filling the screen bounds.
    auto background = ImageView::create(m_images.named(QStringLiteral("mainback")), m_screen.bounds());
    background->setName(QStringLiteral("background"));
    background->setContentMode(ContentMode::AspectFill);
    window->addSubview(background);

    // The scroll view starts below the 70-point top bar.
    m_scroll = ScrollView::create(QRectF(0, 70, m_width, m_screen.height() - 70));
    m_scroll->setName(QStringLiteral("galleryScroll"));
    window->addSubview(m_scroll);
    double y = 8;
    y = addLabels(y);
    y = addButtons(y);
    y = addImages(y);
    y = addTextInputs(y);
    y = addSliderAndSpinners(y);
    y = addWebView(y);
    y = addTable(y);
    y = addPictureStrip(y);
    // Leaves 8 points below the last block.
    m_scroll->setContentSize(QSizeF(m_width, y + 8));
    // The top bar is added after the scroll view, as the window's last subview.
    addTopBar();
    // pulse needs m_blueCircle, which addImages has set.
    pulse();
}

void Gallery::addTopBar()
{
    // The standard top bar: the bar picture, 70 points high, with a centred white title.
    auto bar = ImageView::create(m_images.named(QStringLiteral("topbarback")), QRectF(0, 0, m_width, 70));
    bar->setName(QStringLiteral("topBar"));
    bar->setUserInteractionEnabled(true);
    auto title = Label::create(QRectF(0, 15, m_width, 50), QStringLiteral("Galleri"));
    title->setName(QStringLiteral("topBarTitle"));
    title->setFont(Font::named(QStringLiteral("Lato-Regular"), 18));
    title->setTextColor(Qt::white);
    title->setAlignment(TextAlignment::Center);
    bar->addSubview(title);
    m_screen.window()->addSubview(bar);
}

// The block takes 64 points: a 24-point heading, a 34-point body and a 6-point gap.
double Gallery::addLabels(double y)
{
    auto heading
        = Label::create(QRectF(10, y, m_width - 20, 24), QStringLiteral("Hei! Dette er Vakonett i Lato."));
    heading->setName(QStringLiteral("headingLabel"));
    heading->setFont(Font::named(QStringLiteral("Lato-Bold"), 17));
    heading->setTextColor(kBlue);
    m_scroll->addSubview(heading);
    auto body = Label::create(QRectF(10, y + 24, m_width - 20, 34),
        QStringLiteral(
            "Etiketter bryter linjer, sentrerer teksten loddrett og forkorter det som ikke får plass."));
    body->setName(QStringLiteral("bodyLabel"));
    body->setFont(Font::named(QStringLiteral("Ubuntu-Light"), 12));
    body->setTextColor(kDarkGrey);
    // Zero lines lets the body wrap onto as many lines as it needs.
    body->setNumberOfLines(0);
    m_scroll->addSubview(body);
    return y + 64;
}

double Gallery::addButtons(double y)
{
    // Two buttons with 10-point margins and a 10-point gap. At a width of 375, each is 172.5 wide
    // and the second starts at 192.5.
    const double half = (m_width - 30) / 2;
    auto login = Button::create(QRectF(10, y, half, 44));
    login->setName(QStringLiteral("loginButton"));
    login->setBackgroundImage(m_images.named(QStringLiteral("fullengthbuttonback")));
    login->setImage(m_images.named(QStringLiteral("usericon")));
    login->setImageEdgeInsets({ 12, 0, 12, 8 });
    login->setTitle(QStringLiteral("Logg inn"));
    login->setTitleFont(Font::named(QStringLiteral("Lato-Bold"), 14));
    pressSpring(login);
    login->addTarget(ControlEvent::TouchUpInside, [this](Control &) {
        // An empty e-mail field is refused with the sign-in shake.
        if (m_field->text().isEmpty())
            shake(m_field);
        else
            m_status->setText(QStringLiteral("Logget inn som ") + m_field->text());
    });
    m_scroll->addSubview(login);

    auto alertButton = Button::create(QRectF(20 + half, y, half, 44));
    alertButton->setName(QStringLiteral("alertButton"));
    alertButton->setBackgroundColor(kGreen);
    // A radius of half the 44-point height gives round ends.
    alertButton->setCornerRadius(22);
    alertButton->setTitle(QStringLiteral("Vis varsel"));
    alertButton->setTitle(QStringLiteral("Slipp!"), ControlState::Highlighted);
    alertButton->setTitleFont(Font::named(QStringLiteral("Lato-Bold"), 14));
    alertButton->setShadow({ Qt::black, 0.3, { 0, 2 }, 3 });
    pressSpring(alertButton);
    alertButton->addTarget(ControlEvent::TouchUpInside, [this](Control &) { showAlert(); });
    m_scroll->addSubview(alertButton);
    return y + 54;
}

double Gallery::addImages(double y)
{
    // The same picture in each content mode, a round picture, and a pulsing circle.
    const Image logo = m_images.named(QStringLiteral("vakologo"));
    const ContentMode modes[] = { ContentMode::ScaleToFill, ContentMode::AspectFit, ContentMode::AspectFill };
    const char *names[] = { "scaleToFillImage", "aspectFitImage", "aspectFillImage" };
    // Five squares with 10-point gaps must fit. At 375 wide, (375 - 60) / 5 is 63, so the side is
    // capped at 60.
    const double side = std::min(60.0, (m_width - 60) / 5);
    double x = 10;
    for (int i = 0; i < 3; ++i) {
        auto view = ImageView::create(logo, QRectF(x, y, side, side));
        view->setName(QString::fromLatin1(names[i]));
        view->setContentMode(modes[i]);
        view->setBackgroundColor(QColor(0xE4, 0xE4, 0xE4));
        // Only AspectFill draws beyond the view's bounds, so only that view clips.
        view->setClipsToBounds(modes[i] == ContentMode::AspectFill);
        m_scroll->addSubview(view);
        x += side + 10;
    }
    auto frame
        = ImageView::create(m_images.named(QStringLiteral("profilepiccircle")), QRectF(x, y, side, side));
    frame->setName(QStringLiteral("roundFrame"));
    auto round = ImageView::create(
        m_images.named(QStringLiteral("missingimage")), QRectF(5, 5, side - 10, side - 10));
    round->setName(QStringLiteral("roundPicture"));
    round->setContentMode(ContentMode::AspectFill);
    // Half the inner side makes the inset picture a circle. The 5-point inset lets the frame
    // picture show around it.
    round->setCornerRadius((side - 10) / 2);
    round->setClipsToBounds(true);
    frame->addSubview(round);
    m_scroll->addSubview(frame);
    x += side + 10;
    m_blueCircle = ImageView::create(m_images.named(QStringLiteral("bluecircle")), QRectF(x, y, side, side));
    m_blueCircle->setName(QStringLiteral("blueCircle"));
    m_blueCircle->setAlpha(0.5);
    m_scroll->addSubview(m_blueCircle);
    return y + side + 10;
}

double Gallery::addTextInputs(double y)
{
    m_field = TextField::create(QRectF(10, y, m_width - 20, 40));
    m_field->setName(QStringLiteral("usernameText"));
    m_field->setBackgroundColor(kFieldGrey);
    m_field->setFont(Font::named(QStringLiteral("Lato-Regular"), 13));
    m_field->setPlaceholder(QStringLiteral("e-postadresse"));
    m_field->setKeyboardType(KeyboardType::EmailAddress);
    m_field->setReturnKeyType(ReturnKeyType::Next);
    // The left view is 55 wide while its dark icon block is 50, which leaves 5 points before the
    // typed text. The 25-point icon sits centred in the 50 by 40 block.
    auto margin = View::create(QRectF(0, 0, 55, 40));
    auto iconBack = View::create(QRectF(0, 0, 50, 40));
    iconBack->setBackgroundColor(QColor(0x39, 0x39, 0x39));
    auto icon = ImageView::create(m_images.named(QStringLiteral("usericon")), QRectF(12.5, 7.5, 25, 25));
    iconBack->addSubview(icon);
    margin->addSubview(iconBack);
    m_field->setLeftView(margin);
    // Return only hides the keyboard; focus does not move to another field.
    m_field->onShouldReturn = [](TextField &field) {
        field.resignFirstResponder();
        return true;
    };
    m_scroll->addSubview(m_field);

    auto textView = TextView::create(QRectF(10, y + 48, m_width - 20, 56));
    textView->setName(QStringLiteral("notesText"));
    textView->setFont(Font::named(QStringLiteral("Lato-Regular"), 12));
    textView->setText(
        QStringLiteral("En tekstvisning med flere linjer. Trykk her for å skrive; linjeskift går gjennom "
                       "visningens egne regler."));
    textView->setBorder(0.5, QColor(0xCC, 0xCC, 0xCC));
    textView->setCornerRadius(6);
    m_scroll->addSubview(textView);
    return y + 112;
}

double Gallery::addSliderAndSpinners(double y)
{
    // 150 points narrower than the row, leaving room for the two spinners on the right.
    auto slider = Slider::create(QRectF(10, y, m_width - 150, 34));
    slider->setName(QStringLiteral("distanceSlider"));
    slider->setRange(0, 200);
    slider->setValue(80);
    slider->setMinimumTrackColor(kBlue);
    m_scroll->addSubview(slider);
    // Starts as "80 Km" to match the slider's starting value, since no ValueChanged has been sent
    // yet. The login and alert handlers also write to this label.
    m_status = Label::create(QRectF(10, y + 32, m_width - 150, 20), QStringLiteral("80 Km"));
    m_status->setName(QStringLiteral("statusLabel"));
    m_status->setFont(Font::named(QStringLiteral("HelveticaNeue-Light"), 12));
    m_status->setTextColor(kDarkGrey);
    m_scroll->addSubview(m_status);
    slider->addTarget(ControlEvent::ValueChanged, [this](Control &sender) {
        const double value = static_cast<Slider &>(sender).value();
        // At the maximum, 200, the label reads "Alle". Otherwise the value is rounded, so 80.4
        // shows "80 Km".
        m_status->setText(
            value >= 200 ? QStringLiteral("Alle") : QStringLiteral("%1 Km").arg(std::lround(value)));
    });

    auto gray = ActivityIndicator::create(ActivityIndicator::Style::Gray);
    gray->setName(QStringLiteral("graySpinner"));
    // Centred at y + 26, level with the middle of the 52-point disc beside it.
    gray->setCenter(QPointF(m_width - 110, y + 26));
    gray->startAnimating();
    m_scroll->addSubview(gray);

    // The loading disc: blue, round, with a soft shadow and a large white spinner.
    auto disc = View::create(QRectF(m_width - 80, y, 52, 52));
    disc->setName(QStringLiteral("loadingDisc"));
    disc->setBackgroundColor(kBlue);
    // A radius of 26 makes the 52-point square a disc. The 30-point spinner at 11,11 leaves 11
    // points on every side.
    disc->setCornerRadius(26);
    disc->setShadow({ QColor(0x33, 0x33, 0x33), 0.5, { 3, 3 }, 3 });
    auto white = ActivityIndicator::create(ActivityIndicator::Style::WhiteLarge);
    white->setName(QStringLiteral("whiteSpinner"));
    white->setFrame(QRectF(11, 11, 30, 30));
    white->startAnimating();
    disc->addSubview(white);
    m_scroll->addSubview(disc);
    // Holding the disc for a second stops or starts its spinner.
    disc->addGestureRecognizer(LongPressGestureRecognizer::create(1.0, [white](GestureRecognizer &g) {
        // Acting only on Began toggles the spinner once per hold rather than on each later state
        // change.
        if (g.state() != GestureRecognizer::State::Began)
            return;
        if (white->isAnimating())
            white->stopAnimating();
        else
            white->startAnimating();
    }));
    return y + 62;
}

double Gallery::addTable(double y)
{
    // Static, so the data-source lambdas, which capture nothing, can read them for as long as the
    // table exists.
    static const QStringList sections { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Ø") };
    static const QList<QStringList> rows {
        { QStringLiteral("Anders Aas"), QStringLiteral("Astrid Berg") },
        { QStringLiteral("Bjørn Dahl"), QStringLiteral("Birgitte Lie"), QStringLiteral("Bård Moe") },
        { QStringLiteral("Øystein Ås") },
    };
    // Rows are 36 points high, and the list scrolls within the table's 150 points.
    auto table = TableView::create(QRectF(10, y, m_width - 20, 150));
    table->setName(QStringLiteral("contactsTable"));
    table->setCornerRadius(6);
    table->setRowHeight(36);
    table->numberOfSections = [] { return int(sections.size()); };
    table->numberOfRows = [](int section) { return int(rows[section].size()); };
    table->titleForHeader = [](int section) { return sections[section]; };
    table->sectionIndexTitles = [] { return sections; };
    // Cells are reused under the "contact" identifier; a fresh one is made only when none is free.
    table->cellForRow = [this](TableView &t, const IndexPath &path) {
        Ref<TableViewCell> cell = t.dequeueReusableCell(QStringLiteral("contact"));
        if (!cell)
            cell = TableViewCell::create(QStringLiteral("contact"));
        // The flat index adds the row counts of all earlier sections, so section 1, row 2 gives 2
        // + 2 = 4.
        int flat = path.row;
        for (int s = 0; s < path.section; ++s)
            flat += int(rows[s].size());
        cell->textLabel()->setText(rows[path.section][path.row]);
        cell->textLabel()->setFont(Font::named(QStringLiteral("Lato-Regular"), 14));
        cell->setAccessoryType(
            m_checked.count(flat) ? TableViewCell::Accessory::Checkmark : TableViewCell::Accessory::None);
        return cell;
    };
    table->didSelectRow = [this](TableView &t, const IndexPath &path) {
        int flat = path.row;
        for (int s = 0; s < path.section; ++s)
            flat += int(rows[s].size());
        // erase returns 0 when the row was not checked, which then checks it. A second tap
        // unchecks it.
        if (!m_checked.erase(flat))
            m_checked.insert(flat);
        // Reloading redraws every accessory from m_checked.
        t.reloadData();
    };
    // Weak, so the refresh closure stored in the table does not keep that same table alive, and
    // the delayed callback does nothing if the table is gone.
    std::weak_ptr<TableView> weak = table;
    table->setRefreshAction([this, weak] {
        // The refresh spinner ends after 1.5 s; nothing is loaded.
        m_screen.runLoop().after(1.5, [weak] {
            if (auto t = weak.lock())
                t->endRefreshing();
        });
    });
    m_scroll->addSubview(table);
    table->reloadData();
    return y + 160;
}

double Gallery::addPictureStrip(double y)
{
    // A paging strip of pictures with a light blur over its lower half.
    auto strip = ScrollView::create(QRectF(10, y, m_width - 20, 70));
    strip->setName(QStringLiteral("pictureStrip"));
    strip->setPagingEnabled(true);
    strip->setBackgroundColor(QColor(0xF0, 0xF0, 0xF0));
    const QStringList pictures { QStringLiteral("heartcircle"), QStringLiteral("friendscircle"),
        QStringLiteral("checkmarkcircle"), QStringLiteral("likebutton"), QStringLiteral("dislikebutton"),
        QStringLiteral("matchprofilecircle") };
    // Six 60-point pictures each take 70 points starting at 5, so the content width ends at 425,
    // wider than the strip, and paging shows the rest.
    double x = 5;
    for (const QString &name : pictures) {
        auto picture = ImageView::create(m_images.named(name), QRectF(x, 5, 60, 60));
        picture->setName(name);
        picture->setContentMode(ContentMode::AspectFit);
        strip->addSubview(picture);
        x += 70;
    }
    strip->setContentSize(QSizeF(x, 70));
    m_scroll->addSubview(strip);
    // The blur covers the lower 30 of the strip's 70 points. It is a sibling added after the
    // strip, not a subview of it.
    auto blur = BlurView::create(BlurView::Style::Light, QRectF(10, y + 40, m_width - 20, 30));
    blur->setName(QStringLiteral("blurStrip"));
    // Turned off so the overlay takes no touches.
    blur->setUserInteractionEnabled(false);
    auto caption = Label::create(QRectF(0, 0, m_width - 20, 30), QStringLiteral("Uskarpt felt over bildene"));
    caption->setFont(Font::named(QStringLiteral("HelveticaNeue-Medium"), 12));
    caption->setTextColor(kDarkGrey);
    caption->setAlignment(TextAlignment::Center);
    blur->addSubview(caption);
    m_scroll->addSubview(blur);
    return y + 80;
}

double Gallery::addWebView(double y)
{
    m_webView = WebView::create(m_web, QRectF(10, y, m_width - 20, 90));
    m_webView->setName(QStringLiteral("galleryWebView"));
    // The page is percent-encoded into a data URL, so nothing is fetched from the network.
    m_webView->loadUrl(QUrl(QStringLiteral("data:text/html;charset=utf-8,")
        + QString::fromUtf8(QUrl::toPercentEncoding(QString::fromLatin1(kPage)))));
    m_scroll->addSubview(m_webView);
    return y + 100;
}

void Gallery::pressSpring(const Ref<Button> &button)
{
    // Weak, because these closures are stored in the button's own targets, and a strong pointer
    // there would keep the button alive.
    std::weak_ptr<Button> weak = button;
    auto to = [this, weak](double scale, double bounciness, double speed) {
        if (auto b = weak.lock())
            animator().spring(
                b, AnimProperty::Scale, { scale, scale, 0, 0 }, bounciness, speed, QStringLiteral("press"));
    };
    // Touch down squeezes the button to 93 %. Every way the touch can end springs it back to full
    // size. All four use the animation key "press".
    button->addTarget(ControlEvent::TouchDown, [to](Control &) { to(0.93, 15, 100); });
    button->addTarget(ControlEvent::TouchUpInside, [to](Control &) { to(1.0, 27, 99); });
    button->addTarget(ControlEvent::TouchUpOutside, [to](Control &) { to(1.0, 27, 99); });
    button->addTarget(ControlEvent::TouchCancel, [to](Control &) { to(1.0, 27, 99); });
}

void Gallery::pulse()
{
    // Out to 1.5 over 0.6 s, back to 0.5 over 0.99 s, again and again.
    std::weak_ptr<ImageView> weak = m_blueCircle;
    // Setting 0.5 first makes each cycle start from the scale the return leg ends on.
    m_blueCircle->setScale(0.5);
    animator().basic(m_blueCircle, AnimProperty::Scale, { 1.5, 1.5, 0, 0 }, 0.6, Curve::EaseInOut,
        QStringLiteral("pulse"), [this, weak](bool) {
            if (auto circle = weak.lock()) {
                animator().basic(circle, AnimProperty::Scale, { 0.5, 0.5, 0, 0 }, 0.99, Curve::EaseInOut,
                    QStringLiteral("pulse"), [this](bool finished) {
                        // The loop goes on only when the return leg finished. An interrupted
                        // return stops the pulsing.
                        if (finished)
                            pulse();
                    });
            }
        });
}

void Gallery::shake(const Ref<View> &view)
{
    // A damped horizontal shake: 300 key frames over 0.8 s, starting at the current place.
    const QRectF frame = view->frame();
    std::vector<AnimValue> frames;
    for (int n = 0; n < 300; ++n) {
        // n = 0 gives 0. At n = 13 the sine is near 1 and the decay factor about 0.75, so dx is
        // about -7.5 points. By n = 299 the factor is about 0.0014, which leaves under 0.02
        // points, so the view ends where it started.
        const double dx = -10 * std::pow(2.71, -0.022 * n) * std::sin(0.12 * n);
        frames.push_back({ frame.x() + dx, frame.y(), frame.width(), frame.height() });
    }
    animator().keyframes(view, AnimProperty::Frame, std::move(frames), 0.8, QStringLiteral("shake"));
}

void Gallery::showAlert()
{
    AlertContent content;
    content.title = QStringLiteral("Skriv passordet");
    content.message = QStringLiteral("Passordet sendes ikke noe sted; dette er bare en prøve.");
    content.cancelButton = QStringLiteral("Avbryt");
    content.otherButtons = { QStringLiteral("OK") };
    content.secureTextEntry = true;
    content.onButton = [this](AlertView &alert, int index) {
        // Index 0 is the cancel button. "OK" arrives as index 1 and reports how many characters
        // were typed in the secure field.
        m_status->setText(index == 0
                ? QStringLiteral("Avbrutt")
                : QStringLiteral("Passord med %1 tegn").arg(alert.textFieldText().size()));
    };
    m_alerts.show(content);
}

} // namespace
} // namespace vk

int main(int argc, char **argv)
{
    // Called before the QGuiApplication is constructed.
    vk::QuickRenderer::prepareApplication();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("vakonett-gallery"));
    const auto options = vk::parseOptions(QGuiApplication::arguments());
    // Exits with 2 for bad arguments and with 1 when the automation port cannot be opened.
    if (!options)
        return 2;

    // Each object takes references to ones constructed before it, and they are destroyed in
    // reverse order.
    vk::QtRunLoop loop;
    vk::Screen screen(loop, options->screen);
    vk::ImageLibrary images;
    vk::AlertCenter alerts(screen);
    vk::QuickRenderer renderer(screen, images);
    vk::Gallery gallery(screen, alerts, images, renderer.webEngine());
    gallery.build();
    // --alert shows the alert over the built screen before renderer.show.
    if (options->showAlert)
        gallery.showAlert();

    std::unique_ptr<vk::AutomationServer> automation;
    // A port of -1, the default, leaves automation off.
    if (options->automationPort >= 0) {
        automation = std::make_unique<vk::AutomationServer>(screen, alerts, renderer);
        if (!automation->listen(quint16(options->automationPort)))
            return 1;
    }
    // Closing the window ends the event loop.
    renderer.onClosed = [] { QCoreApplication::quit(); };
    renderer.show();

    if (!options->screenshot.isEmpty()) {
        // About a second, and long enough for the web page to have drawn (WebEngine starts slowly).
        auto waited = std::make_shared<int>(0);
        // Parented to the application, so it is deleted with it.
        auto timer = new QTimer(&app);
        timer->start(100);
        // Captures gallery, renderer and options by reference; these live until app.exec returns.
        // The shared counter keeps the elapsed time between ticks.
        QObject::connect(timer, &QTimer::timeout, [&, waited] {
            *waited += 100;
            // The page's title appears only once it has loaded, so a non-empty title is taken as
            // the sign that the page is ready.
            const bool webReady = !gallery.webView()->isLoading() && !gallery.webView()->title().isEmpty();
            // Polls every 100 ms. No shot is taken before 1000 ms, and at 8000 ms the shot is
            // taken whether the page is ready or not.
            if (*waited < 1000 || (!webReady && *waited < 8000))
                return;
            const bool written = renderer.screenshot(options->screenshot);
            // Exit status 0 when the screenshot file was written, 1 otherwise.
            QCoreApplication::exit(written ? 0 : 1);
        });
    }
    const int status = app.exec();
    // The server is released right after the event loop ends, while the screen, alerts and
    // renderer it was given are still alive.
    automation.reset();
    return status;
}
