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
    PortalIcon {
        objectName: "dialogTitleIcon"
        visible: title.icon !== ""
        asset: title.icon
        size: 24
        color: kiosk.primaryColor
        Layout.alignment: Qt.AlignTop
    }
    OverflowingText {
        Layout.fillWidth: true
        text: title.text
        maxLines: 2
        font.pixelSize: 20
        font.weight: Font.DemiBold
    }
    PortalIcon {
        objectName: "dialogTitleClose"
        visible: title.closeButton
        asset: "assets/icons/close.svg"
        size: 24
        Layout.alignment: Qt.AlignTop
        MouseArea { anchors.fill: parent; onClicked: title.closeRequested() }
    }
}
