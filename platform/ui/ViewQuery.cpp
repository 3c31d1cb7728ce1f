// View tree queries.
#include "platform/ui/ViewQuery.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WebView.h"

#include <QJsonArray>

namespace vk {

namespace {

QJsonObject rectJson(const QRectF &r)
{
    return { { QStringLiteral("x"), r.x() }, { QStringLiteral("y"), r.y() },
        { QStringLiteral("width"), r.width() }, { QStringLiteral("height"), r.height() } };
}

// Gives one bullet character per character of the text, so a secure field's length shows but not
// its content; empty text stays empty.
QString masked(const QString &text)
{
    return QString(text.size(), QChar(0x2022));
}

} // namespace

// Checks the types in order (Label, Button, TextField, TextView) and the first match wins; any
// other view gives nullopt, so a text request can never match it.
std::optional<QString> ViewQuery::shownText(const View &view)
{
    if (const auto *label = dynamic_cast<const Label *>(&view))
        return label->text();
    if (const auto *button = dynamic_cast<const Button *>(&view))
        return button->currentTitle();
    if (const auto *field = dynamic_cast<const TextField *>(&view))
        return field->isSecureTextEntry() ? masked(field->text()) : field->text();
    if (const auto *textView = dynamic_cast<const TextView *>(&view))
        return textView->text();
    return std::nullopt;
}

QJsonObject ViewQuery::describe(const View &view) const
{
    // The id goes out as a JSON number, a double, which is exact for ids up to 2^53; find also
    // accepts the id as a string.
    QJsonObject json {
        { QStringLiteral("id"), double(view.id()) },
        { QStringLiteral("name"), view.name() },
        { QStringLiteral("type"), QString::fromLatin1(view.typeName()) },
        { QStringLiteral("frame"), rectJson(view.rectInRoot()) },
        { QStringLiteral("alpha"), view.alpha() },
        { QStringLiteral("hidden"), view.isHidden() },
        { QStringLiteral("visible"), view.isVisibleOnScreen() },
    };
    // Tag 0 is the default, so it is left out.
    if (view.tag() != 0)
        json.insert(QStringLiteral("tag"), view.tag());
    // A button reports its title as "title" and skips the "text" branch, so its title does not
    // appear twice; "image" appears only when the current image has a name.
    if (const auto *button = dynamic_cast<const Button *>(&view)) {
        json.insert(QStringLiteral("title"), button->currentTitle());
        if (!button->currentImage().name().isEmpty())
            json.insert(QStringLiteral("image"), button->currentImage().name());
    } else if (auto text = shownText(view)) {
        json.insert(QStringLiteral("text"), *text);
    }
    // A secure field's text is already masked by shownText; the placeholder is reported as is.
    if (const auto *field = dynamic_cast<const TextField *>(&view)) {
        json.insert(QStringLiteral("placeholder"), field->placeholder());
        json.insert(QStringLiteral("secure"), field->isSecureTextEntry());
    }
    if (const auto *input = dynamic_cast<const TextInput *>(&view))
        json.insert(QStringLiteral("focused"), input->isFirstResponder());
    if (const auto *control = dynamic_cast<const Control *>(&view)) {
        json.insert(QStringLiteral("enabled"), control->isEnabled());
        json.insert(QStringLiteral("selected"), control->isSelected());
    }
    // Only a named image is reported, so an empty image adds no key.
    if (const auto *imageView = dynamic_cast<const ImageView *>(&view);
        imageView && !imageView->image().name().isEmpty())
        json.insert(QStringLiteral("image"), imageView->image().name());
    if (const auto *slider = dynamic_cast<const Slider *>(&view))
        json.insert(QStringLiteral("value"), slider->value());
    if (const auto *spinner = dynamic_cast<const ActivityIndicator *>(&view))
        json.insert(QStringLiteral("animating"), spinner->isAnimating());
    if (const auto *scroll = dynamic_cast<const ScrollView *>(&view)) {
        json.insert(QStringLiteral("contentOffset"),
            QJsonObject { { QStringLiteral("x"), scroll->contentOffset().x() },
                { QStringLiteral("y"), scroll->contentOffset().y() } });
    }
    if (const auto *web = dynamic_cast<const WebView *>(&view))
        json.insert(QStringLiteral("loading"), web->isLoading());
    // Recurses in subview order, so describing the root dumps the whole tree with children back to
    // front in z-order.
    QJsonArray children;
    for (const Ref<View> &child : view.subviews())
        children.append(describe(*child));
    json.insert(QStringLiteral("children"), children);
    return json;
}

// These are the keys find accepts; when several are present, find uses id first, then name, then
// text.
bool ViewQuery::namesTarget(const QJsonObject &request)
{
    return request.contains(QStringLiteral("id")) || request.contains(QStringLiteral("name"))
        || request.contains(QStringLiteral("text"));
}

// Pre-order and depth first: a view comes before its children, and children come in subview order;
// that order is what "index" counts in.
void ViewQuery::collect(
    View &view, const std::function<bool(View &)> &match, std::vector<Ref<View>> &found) const
{
    if (match(view))
        found.push_back(view.ref());
    for (const Ref<View> &child : view.subviews())
        collect(*child, match, found);
}

std::vector<Ref<View>> ViewQuery::named(const QString &name) const
{
    std::vector<Ref<View>> found;
    collect(
        m_root, [&name](View &v) { return v.name() == name; }, found);
    return found;
}

Ref<View> ViewQuery::find(const QJsonObject &request, QString *error) const
{
    std::vector<Ref<View>> found;
    QString described;
    if (request.contains(QStringLiteral("id"))) {
        const QJsonValue value = request.value(QStringLiteral("id"));
        // A string id is parsed as unsigned 64-bit, so large ids stay exact; a non-numeric string
        // or a non-number value gives 0.
        const quint64 id = value.isString() ? value.toString().toULongLong() : quint64(value.toDouble());
        collect(
            m_root, [id](View &v) { return v.id() == id; }, found);
        described = QStringLiteral("id %1").arg(id);
    } else if (request.contains(QStringLiteral("name"))) {
        const QString name = request.value(QStringLiteral("name")).toString();
        found = named(name);
        described = QStringLiteral("name \"%1\"").arg(name);
    } else if (request.contains(QStringLiteral("text"))) {
        const QString text = request.value(QStringLiteral("text")).toString();
        collect(
            m_root,
            [&text](View &v) {
                // Only visible views match by text, while ids and names also find hidden views.
                if (!v.isVisibleOnScreen())
                    return false;
                // An empty field matches on its placeholder, so {"text":"Email"} finds an empty
                // field showing that placeholder; once typed into, it matches on its text, masked
                // if secure.
                if (const auto *field = dynamic_cast<const TextField *>(&v); field && field->text().isEmpty())
                    return field->placeholder() == text;
                return shownText(v) == text;
            },
            found);
        described = QStringLiteral("text \"%1\"").arg(text);
    } else {
        *error = QStringLiteral("no target: give \"id\", \"name\" or \"text\"");
        return nullptr;
    }
    // The index defaults to 0. With 3 matches and index 3, the error reads "only 3 views with name
    // "ok"".
    const int index = request.value(QStringLiteral("index")).toInt(0);
    if (index < 0 || index >= int(found.size())) {
        *error = found.empty() ? QStringLiteral("no view with %1").arg(described)
                               : QStringLiteral("only %1 views with %2").arg(found.size()).arg(described);
        return nullptr;
    }
    return found[size_t(index)];
}

std::optional<QPointF> ViewQuery::visibleCenter(const View &view) const
{
    if (!view.isVisibleOnScreen())
        return std::nullopt;
    QRectF area = view.rectInRoot();
    // Each clipping ancestor cuts the area to its on-screen box: a view spanning x 0–100 inside a
    // clipping ancestor at x 50–200 keeps 50–100, giving a centre x of 75.
    for (const View *ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        if (ancestor->clipsToBounds())
            area &= ancestor->rectInRoot();
    }
    area &= m_root.rectInRoot();
    // The view is visible, but it is clipped away or off the root, for example scrolled out of a
    // scroll view.
    if (area.isEmpty())
        return std::nullopt;
    return area.center();
}

} // namespace vk
