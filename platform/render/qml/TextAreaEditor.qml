// The native multi-line editor laid over the text view that has the keyboard focus.
import QtQuick

TextEdit {
    signal edited()
    signal returnPressed()

    wrapMode: TextEdit.Wrap
    clip: true
    selectByMouse: true
    // The return key goes to the text view, which inserts the line break through its own edit rules.
    Keys.onReturnPressed: returnPressed()
    Keys.onEnterPressed: returnPressed()
    onTextChanged: edited()
}
