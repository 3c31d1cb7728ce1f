// Editing state shared by the single-line and multi-line text views: text, focus and the editing callbacks.
#pragma once

#include "platform/text/Font.h"
#include "platform/ui/Label.h"

#include <QColor>
#include <QString>
#include <functional>

namespace vk {

class View;

enum class KeyboardType { Default, EmailAddress, NumberPad, PhonePad, Url };
enum class ReturnKeyType { Default, Next, Done, Go, Send, Search };
enum class Autocapitalization { None, Words, Sentences, AllCharacters };

class TextInput
{
public:
    virtual ~TextInput() = default;

    [[nodiscard]] const QString &text() const { return m_text; }
    // Sets the text as the program does: no editing callbacks.
    void setText(const QString &text);
    [[nodiscard]] const Font &font() const { return m_font; }
    void setFont(const Font &font);
    [[nodiscard]] const QColor &textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    [[nodiscard]] TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    [[nodiscard]] KeyboardType keyboardType() const { return m_keyboard; }
    void setKeyboardType(KeyboardType type) { m_keyboard = type; }
    [[nodiscard]] ReturnKeyType returnKeyType() const { return m_returnKey; }
    void setReturnKeyType(ReturnKeyType type) { m_returnKey = type; }
    [[nodiscard]] Autocapitalization autocapitalization() const { return m_autocap; }
    void setAutocapitalization(Autocapitalization type) { m_autocap = type; }
    [[nodiscard]] bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    // The member's edits, as the keyboard makes them: the text after the edit is offered to
    // shouldChangeText first; when accepted it replaces the text and onTextChanged runs.
    bool replaceText(const QString &newText);
    bool insertText(const QString &typed) { return replaceText(m_text + typed); }
    // The return key: for single-line fields onShouldReturn decides; multi-line views insert a line break.
    virtual void pressReturn() = 0;

    bool becomeFirstResponder();
    bool resignFirstResponder();
    [[nodiscard]] bool isFirstResponder() const;

    std::function<bool(const QString &proposedText)> shouldChangeText;
    std::function<void()> onTextChanged;
    std::function<void()> onDidBeginEditing;
    std::function<void()> onDidEndEditing;

protected:
    [[nodiscard]] virtual View &inputView() = 0;
    virtual void textStateChanged() = 0;

private:
    QString m_text;
    Font m_font;
    QColor m_textColor = Qt::black;
    TextAlignment m_alignment = TextAlignment::Left;
    KeyboardType m_keyboard = KeyboardType::Default;
    ReturnKeyType m_returnKey = ReturnKeyType::Default;
    Autocapitalization m_autocap = Autocapitalization::Sentences;
    bool m_editable = true;
};

} // namespace vk
