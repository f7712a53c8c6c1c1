// The theme's raised button: the primary colour with its contrast colour for the text (grey on
// light grey while disabled), corners of radius 8, and an overlay of the contrast colour while
// pressed or hovered.
import QtQuick
import QtQuick.Controls

Button {
    id: button
    readonly property color ink: enabled ? kiosk.onPrimaryColor : "#858585"
    hoverEnabled: true
    contentItem: Text {
        objectName: "raisedButtonText"
        text: button.text
        font: button.font
        color: button.ink
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 8
        color: button.enabled ? kiosk.primaryColor : "#E2DDDD"
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: button.ink
            opacity: button.pressed ? 0.2 : button.hovered && button.activeFocus ? 0.16
                   : button.activeFocus ? 0.12 : button.hovered ? 0.08 : 0
        }
    }
}
