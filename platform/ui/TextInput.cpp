// Text editing state and focus.
#include "platform/ui/TextInput.h"

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace vk {

void TextInput::setText(const QString &text)
{
    // Unchanged text returns early, so no redraw is requested.
    if (text == m_text)
        return;
    m_text = text;
    textStateChanged();
}

void TextInput::setFont(const Font &font)
{
    m_font = font;
    textStateChanged();
}

void TextInput::setTextColor(const QColor &color)
{
    m_textColor = color;
    textStateChanged();
}

void TextInput::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    textStateChanged();
}

void TextInput::setEditable(bool editable)
{
    m_editable = editable;
    textStateChanged();
}

bool TextInput::replaceText(const QString &newText)
{
    // Rejections return false and leave the text alone. An edit that changes nothing counts as
    // accepted but runs neither callback.
    if (!m_editable)
        return false;
    if (newText == m_text)
        return true;
    // shouldChangeText sees the whole proposed text, not just the typed part, and can veto it.
    if (shouldChangeText && !shouldChangeText(newText))
        return false;
    m_text = newText;
    // The view is told of the change before onTextChanged runs, so the callback reads the new
    // text.
    textStateChanged();
    if (onTextChanged)
        onTextChanged();
    return true;
}

bool TextInput::becomeFirstResponder()
{
    Screen *screen = inputView().screen();
    // A view outside any screen's tree, or a read-only one, cannot take the focus.
    if (!screen || !m_editable)
        return false;
    return screen->setFirstResponder(&inputView());
}

bool TextInput::resignFirstResponder()
{
    Screen *screen = inputView().screen();
    // Clears the focus only when this input holds it, and reports success either way.
    if (screen && screen->firstResponder() == &inputView())
        screen->setFirstResponder(nullptr);
    return true;
}

bool TextInput::isFirstResponder() const
{
    // inputView is non-const, so this const query casts const away to reach it; nothing is
    // modified.
    auto &self = const_cast<TextInput &>(*this);
    Screen *screen = self.inputView().screen();
    return screen && screen->firstResponder() == &self.inputView();
}

} // namespace vk
