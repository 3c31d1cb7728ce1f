// The native single-line editor laid over the text field that has the keyboard focus.
import QtQuick

TextInput {
    signal edited()
    signal returnPressed()

    verticalAlignment: TextInput.AlignVCenter
    clip: true
    selectByMouse: true
    onTextEdited: edited()
    Keys.onReturnPressed: returnPressed()
    Keys.onEnterPressed: returnPressed()
}
