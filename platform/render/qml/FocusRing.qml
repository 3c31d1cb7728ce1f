// The keyboard focus ring: a blue outline with a white edge inside, seen on light and dark screens alike.
import QtQuick

Rectangle {
    color: "transparent"
    border.width: 3
    border.color: "#0b57d0"
    radius: 4

    Rectangle {
        anchors.fill: parent
        anchors.margins: 3
        color: "transparent"
        border.width: 1
        border.color: "white"
        radius: 2
    }
}
