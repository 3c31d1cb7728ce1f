// The native editor over the focused text input.
#include "platform/render/TextEditingHost.h"

#include "platform/render/ViewItem.h"
#include "platform/text/FontBook.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickItem>

Q_LOGGING_CATEGORY(lcEditing, "vk.render.editing")

namespace vk {

namespace {

// Qt's alignment flags as the QML text items take them.
int qmlAlignment(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::Left:
        return Qt::AlignLeft;
    case TextAlignment::Center:
        return Qt::AlignHCenter;
    case TextAlignment::Right:
        return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

QRectF editorRect(View &view)
{
    if (auto *field = dynamic_cast<TextField *>(&view))
        return field->textRect().translated(-field->bounds().topLeft());
    if (auto *textView = dynamic_cast<TextView *>(&view))
        return textView->textInsets().inset(QRectF(QPointF(), textView->frame().size()));
    return {};
}

} // namespace

TextEditingHost::TextEditingHost(QQmlEngine &engine)
    : m_lineComponent(&engine, QUrl(QStringLiteral("qrc:/vk/render/qml/LineEditor.qml")))
    , m_areaComponent(&engine, QUrl(QStringLiteral("qrc:/vk/render/qml/TextAreaEditor.qml")))
{
}

TextEditingHost::~TextEditingHost() = default;

View *TextEditingHost::editingView() const
{
    return m_editor ? m_view.lock().get() : nullptr;
}

TextInput *TextEditingHost::input() const
{
    return dynamic_cast<TextInput *>(m_view.lock().get());
}

void TextEditingHost::sync(View *responder, ViewItem *item)
{
    if (!responder || !item || !dynamic_cast<TextInput *>(responder)) {
        close();
        return;
    }
    if (responder != m_view.lock().get() || !m_editor)
        open(*responder, *item);
    else if (m_editor->parentItem() != item)
        m_editor->setParentItem(item); // the view's item was made anew (it left the window and came back)
    refresh();
}

void TextEditingHost::open(View &view, ViewItem &item)
{
    close();
    const bool multiLine = dynamic_cast<TextView *>(&view) != nullptr;
    QQmlComponent &component = multiLine ? m_areaComponent : m_lineComponent;
    std::unique_ptr<QObject> object(component.create());
    auto *editor = qobject_cast<QQuickItem *>(object.get());
    if (!editor) {
        qCWarning(lcEditing) << "cannot create the text editor:" << component.errorString();
        return;
    }
    object.release();
    m_editor.reset(editor);
    m_view = view.ref();
    connect(editor, SIGNAL(edited()), this, SLOT(editorEdited()));
    connect(editor, SIGNAL(returnPressed()), this, SLOT(editorReturnPressed()));
    editor->setParentItem(&item);
    editor->setZ(2); // above the field's own subviews, such as its left view
    pushText(input()->text());
    editor->setProperty("cursorPosition", input()->text().size());
    editor->forceActiveFocus();
}

void TextEditingHost::close()
{
    if (m_editor) {
        m_editor->disconnect(this);
        // Deleted later: the editor may be inside one of its own signals.
        m_editor->setParentItem(nullptr);
        m_editor.release()->deleteLater();
    }
    m_view.reset();
}

void TextEditingHost::refresh()
{
    Ref<View> view = m_view.lock();
    TextInput *in = input();
    if (!m_editor || !view || !in)
        return;
    const QRectF rect = editorRect(*view);
    m_editor->setPosition(rect.topLeft());
    m_editor->setSize(rect.size());
    m_editor->setProperty("font", FontBook::qfont(in->font()));
    m_editor->setProperty("color", in->textColor());
    m_editor->setProperty("horizontalAlignment", qmlAlignment(in->textAlignment()));
    m_editor->setProperty("readOnly", !in->isEditable());
    if (auto *field = dynamic_cast<TextField *>(view.get()))
        m_editor->setProperty("echoMode", field->isSecureTextEntry() ? 2 /* TextInput.Password */ : 0);
    if (m_editor->property("text").toString() != in->text())
        pushText(in->text());
}

void TextEditingHost::pushText(const QString &text)
{
    if (!m_editor)
        return;
    const int cursor = m_editor->property("cursorPosition").toInt();
    const int oldLength = int(m_editor->property("text").toString().size());
    m_pushing = true;
    m_editor->setProperty("text", text);
    m_pushing = false;
    // Keep the cursor where the member left it, shifted by what the change added or took away.
    m_editor->setProperty(
        "cursorPosition", std::clamp(cursor + int(text.size()) - oldLength, 0, int(text.size())));
}

void TextEditingHost::editorEdited()
{
    TextInput *in = input();
    if (m_pushing || !m_editor || !in)
        return;
    const QString typed = m_editor->property("text").toString();
    if (typed == in->text())
        return;
    Ref<View> keep = m_view.lock(); // the app's callbacks may drop the field
    if (!in->replaceText(typed))
        pushText(in->text()); // refused by shouldChangeText: the field keeps its text
}

void TextEditingHost::editorReturnPressed()
{
    Ref<View> keep = m_view.lock();
    TextInput *in = input();
    if (!m_editor || !in)
        return;
    if (dynamic_cast<TextView *>(keep.get())) {
        // A line break at the cursor, offered to the text view's edit rules like any typed character.
        const int cursor = m_editor->property("cursorPosition").toInt();
        QString text = in->text();
        text.insert(std::clamp(cursor, 0, int(text.size())), QLatin1Char('\n'));
        in->replaceText(text);
        refresh();
        return;
    }
    in->pressReturn();
}

} // namespace vk
