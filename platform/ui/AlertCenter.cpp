// Alerts drawn as ordinary views in a dimming layer at the top of the window.
#include "platform/ui/AlertCenter.h"

#include "platform/text/FontBook.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace vk {

namespace {
// The box has a fixed width. Texts and the field leave 16 points on each side, and buttons span
// the full width.
constexpr double kBoxWidth = 270;
constexpr double kButtonHeight = 44;
const QColor kButtonBlue(0x00, 0x7a, 0xff);
const QColor kSeparator(0xdb, 0xdb, 0xdf);

// A centred label of any number of lines across the box at `y`; answers its height.
double addCentredText(View &box, const QString &name, const QString &text, const Font &font, double y)
{
    // For example, 270 − 32 gives 238 points for wrapping.
    const double textWidth = kBoxWidth - 32;
    // With no line limit, the measure is the full wrapped height, and the label is also set to
    // unlimited lines so it shows all of it.
    const QSizeF size = FontBook::measure(text, font, textWidth, 0);
    auto label = Label::create(QRectF(16, y, textWidth, size.height()), text);
    label->setName(name);
    label->setFont(font);
    label->setAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    box.addSubview(label);
    return size.height();
}

Ref<TextField> makeTextField(double y)
{
    // 28 points tall, the same 28 that buildBox adds after the field. The field is always a secure
    // one.
    auto field = TextField::create(QRectF(16, y, kBoxWidth - 32, 28));
    field->setName(QStringLiteral("alertTextField"));
    field->setSecureTextEntry(true);
    field->setBackgroundColor(Qt::white);
    field->setBorder(0.5, kSeparator);
    field->setCornerRadius(4);
    field->setFont(Font::named(QStringLiteral("HelveticaNeue"), 13));
    field->setReturnKeyType(ReturnKeyType::Done);
    return field;
}

// Two buttons side by side keep their order (cancel on the left); more are stacked with cancel at the bottom.
std::vector<int> buttonOrder(int count, int cancelIndex)
{
    // With two buttons the cancel button, index 0, stays on the left. Otherwise the others come
    // first and cancel goes last: three buttons with cancel 0 give {1, 2, 0}, and without a cancel
    // button (−1) the order stays 0, 1, 2.
    if (count == 2)
        return { 0, 1 };
    std::vector<int> order;
    for (int i = 0; i < count; ++i) {
        if (i != cancelIndex)
            order.push_back(i);
    }
    if (cancelIndex >= 0)
        order.push_back(cancelIndex);
    return order;
}

void addSeparator(View &box, const QRectF &frame)
{
    auto line = View::create(frame);
    line->setBackgroundColor(kSeparator);
    // The separator lies over the button's top edge; taking no touches lets taps there reach the
    // button.
    line->setUserInteractionEnabled(false);
    box.addSubview(line);
}

// One button with the separator line over it; pressing it answers the alert with `index`.
void addButton(View &box, const WeakRef<AlertView> &weakAlert, int index, const QRectF &frame)
{
    // Assumes the alert is still alive; show() holds the Ref while buildBox runs.
    const Ref<AlertView> alert = weakAlert.lock();
    // Index 0 is the cancel button only when one exists, which matches buttonTitles().
    const bool isCancel = alert->hasCancelButton() && index == 0;
    auto button = Button::create(frame);
    button->setName(QStringLiteral("alertButton"));
    button->setTitle(alert->buttonTitles()[index]);
    button->setCancel(isCancel);
    button->setTitleColor(kButtonBlue);
    button->setTitleColor(QColor(0x00, 0x7a, 0xff, 120), ControlState::Highlighted);
    button->setTitleFont(
        Font::named(isCancel ? QStringLiteral("HelveticaNeue-Bold") : QStringLiteral("HelveticaNeue"), 17));
    // Capturing the weak reference keeps the button, held in the alert's box, from owning the
    // alert.
    button->addTarget(ControlEvent::TouchUpInside, [weakAlert, index](Control &) {
        if (auto alert = weakAlert.lock())
            alert->pressButton(index);
    });
    box.addSubview(button);
    addSeparator(box, QRectF(frame.x(), frame.y(), frame.width(), 0.5));
}

// The alert's buttons from `y` down; answers the height they take.
double addButtons(View &box, const Ref<AlertView> &alert, double y)
{
    const int count = int(alert->buttonTitles().size());
    const std::vector<int> order = buttonOrder(count, alert->hasCancelButton() ? 0 : -1);
    if (count == 2) {
        addButton(box, alert, order[0], QRectF(0, y, kBoxWidth / 2, kButtonHeight));
        addButton(box, alert, order[1], QRectF(kBoxWidth / 2, y, kBoxWidth / 2, kButtonHeight));
        // The vertical divider between the two side-by-side buttons.
        addSeparator(box, QRectF(kBoxWidth / 2, y, 0.5, kButtonHeight));
        return kButtonHeight;
    }
    for (std::size_t i = 0; i < order.size(); ++i)
        addButton(box, alert, order[i], QRectF(0, y + double(i) * kButtonHeight, kBoxWidth, kButtonHeight));
    return double(order.size()) * kButtonHeight;
}
} // namespace

AlertView::AlertView(AlertCenter &center, AlertContent content)
    : m_center(center)
    , m_spec(std::move(content))
{
}

QStringList AlertView::buttonTitles() const
{
    QStringList titles;
    if (hasCancelButton())
        titles << m_spec.cancelButton;
    titles << m_spec.otherButtons;
    return titles;
}

QString AlertView::buttonTitle(int index) const
{
    const QStringList titles = buttonTitles();
    return index >= 0 && index < titles.size() ? titles[index] : QString();
}

int AlertView::buttonIndex(const QString &title) const
{
    return int(buttonTitles().indexOf(title));
}

QString AlertView::textFieldText() const
{
    return m_textField ? m_textField->text() : QString();
}

void AlertView::pressButton(int index)
{
    // A second press after dismissal, or an index out of range, does nothing.
    if (!m_visible || index < 0 || index >= buttonTitles().size())
        return;
    // dismiss() erases the alert from the centre's list, and this keeps it alive until the
    // callback returns.
    auto self = shared_from_this(); // the alert list may hold the last reference
    // Removal comes before the callback, so an alert the callback shows is laid out as the newest.
    dismiss();
    if (m_spec.onButton)
        m_spec.onButton(*this, index);
}

void AlertView::dismiss()
{
    // Guards against removing the alert from the centre twice.
    if (!m_visible)
        return;
    m_visible = false;
    m_center.remove(*this);
}

AlertCenter::AlertCenter(Screen &screen)
    : m_screen(screen)
    , m_layer(View::create(screen.bounds()))
{
    m_layer->setName(QStringLiteral("alertLayer"));
    // A translucent black layer the size of the screen at construction; it stays hidden and out of
    // the window until an alert is shown.
    m_layer->setBackgroundColor(QColor(0, 0, 0, 102));
    m_layer->setHidden(true);
}

AlertCenter::~AlertCenter()
{
    // Takes the layer out of the window so it does not outlive the centre on screen.
    m_layer->removeFromSuperview();
}

Ref<AlertView> AlertCenter::findByTitle(const QString &title) const
{
    // Searches newest first, so when titles repeat the top-most alert is found.
    for (auto it = m_alerts.rbegin(); it != m_alerts.rend(); ++it) {
        if ((*it)->title() == title)
            return *it;
    }
    return nullptr;
}

Ref<AlertView> AlertCenter::show(AlertContent content)
{
    // Only AlertCenter can construct an AlertView, as its friend.
    Ref<AlertView> alert(new AlertView(*this, std::move(content)));
    // The box is built before the alert is stored, while `alert` here keeps it alive for the weak
    // lock in addButton.
    alert->m_box = buildBox(alert);
    m_alerts.push_back(alert);
    layoutLayer();
    // The field takes the focus only after layoutLayer has put its box in the window.
    if (alert->m_textField)
        alert->m_textField->becomeFirstResponder();
    alertShown(*alert);
    return alert;
}

void AlertCenter::remove(AlertView &alert)
{
    auto it = std::find_if(
        m_alerts.begin(), m_alerts.end(), [&](const Ref<AlertView> &a) { return a.get() == &alert; });
    // Removing an alert that is not in the list does nothing.
    if (it == m_alerts.end())
        return;
    // `keep` holds the alert until the signal has run, because erasing may drop the last other
    // reference.
    Ref<AlertView> keep = *it;
    m_alerts.erase(it);
    keep->m_box->removeFromSuperview();
    layoutLayer();
    alertDismissed(*keep);
}

void AlertCenter::layoutLayer()
{
    if (m_alerts.empty()) {
        m_layer->setHidden(true);
        // With no alerts left, the layer is hidden and taken out of the window.
        m_layer->removeFromSuperview();
        return;
    }
    const Ref<View> &window = m_screen.window();
    // The layer is added on first use and raised otherwise, so it stays above views added to the
    // window since.
    if (m_layer->superview() != window.get())
        window->addSubview(m_layer);
    else
        window->bringSubviewToFront(m_layer.get());
    m_layer->setHidden(false);
    // Only the newest alert is drawn; the ones under it come back when it goes.
    for (const auto &alert : m_alerts) {
        // Each box is added once; older boxes stay as hidden subviews and show again when the
        // boxes above them go.
        if (alert->m_box->superview() != m_layer.get())
            m_layer->addSubview(alert->m_box);
        alert->m_box->setHidden(alert != m_alerts.back());
    }
    m_layer->bringSubviewToFront(m_alerts.back()->m_box.get());
}

Ref<View> AlertCenter::buildBox(const Ref<AlertView> &alertRef)
{
    AlertView &alert = *alertRef;
    auto box = View::create();
    box->setName(QStringLiteral("alert"));
    box->setAccessibilityRole(AccessibleRole::Alert);
    box->setAccessibilityLabel(alert.title());
    box->setAccessibilityHint(alert.message());
    box->setAccessibilityModal(true);
    box->setBackgroundColor(QColor(0xf7, 0xf7, 0xf7));
    box->setCornerRadius(13);
    box->setClipsToBounds(true);

    // Layout from the top: 20 points of padding, then the title and a 4 point gap, the message, 12
    // + 28 for the field, 20 more, then the buttons. With a 21 point title, a 32 point message, no
    // field and two buttons the box is 20 + 21 + 4 + 32 + 20 + 44 = 141 points tall.
    double y = 20;
    if (!alert.title().isEmpty())
        y += addCentredText(*box, QStringLiteral("alertTitle"), alert.title(),
                 Font::named(QStringLiteral("HelveticaNeue-Bold"), 17), y)
            + 4;
    if (!alert.message().isEmpty())
        y += addCentredText(*box, QStringLiteral("alertMessage"), alert.message(),
            Font::named(QStringLiteral("HelveticaNeue"), 13), y);
    if (alert.hasTextField()) {
        y += 12;
        alert.m_textField = makeTextField(y);
        box->addSubview(alert.m_textField);
        y += 28;
    }
    y += 20;
    y += addButtons(*box, alertRef, y);
    // The box is centred on the screen using its size at build time.
    box->setFrame(QRectF((m_screen.width() - kBoxWidth) / 2, (m_screen.height() - y) / 2, kBoxWidth, y));
    return box;
}

} // namespace vk
