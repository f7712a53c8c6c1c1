// The warning sign, drawn in the theme's warning colour.
import QtQuick

Item {
    property int size: 24
    property color color: "#EFAF41"
    width: size
    height: size
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: parent.color
    }
    Text {
        anchors.centerIn: parent
        text: "!"
        color: "white"
        font.bold: true
        font.pixelSize: parent.size * 0.7
    }
}
