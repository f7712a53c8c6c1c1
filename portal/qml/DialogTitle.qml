// A dialog's title row: optional icon, the title in two lines at most, optional close button.
import QtQuick
import QtQuick.Layouts

RowLayout {
    id: title
    property string icon: ""
    property string text: ""
    property bool closeButton: false
    signal closeRequested()
    spacing: 8
    WarningIcon { visible: title.icon !== ""; size: 24; color: kiosk.primaryColor }
    OverflowingText {
        Layout.fillWidth: true
        text: title.text
        maxLines: 2
        font.pixelSize: 20
        font.weight: Font.DemiBold
    }
    Text {
        visible: title.closeButton
        text: "\u2715"
        font.pixelSize: 20
        MouseArea { anchors.fill: parent; onClicked: title.closeRequested() }
    }
}
