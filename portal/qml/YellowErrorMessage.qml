// A warning box: warning icon and a text that wraps over as many lines as it needs.
import QtQuick

Rectangle {
    id: box
    property alias text: label.text
    implicitHeight: label.implicitHeight + 24
    radius: 8
    color: "#FEFBE8"
    border.color: "#FBE59A"

    WarningIcon {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        size: 16
    }
    Text {
        id: label
        anchors.left: icon.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        wrapMode: Text.Wrap
        font.pixelSize: 14
        color: "#1F1F1F"
    }
}
