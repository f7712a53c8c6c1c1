// The dialog content shown instead of the catalogue while the device is locked or reported
// missing. It has no buttons; the home screen closes it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ColumnLayout {
    id: content
    objectName: "lockedDeviceModalContent"
    property bool missing: false
    property var lockedState: null
    readonly property var appWindow: ApplicationWindow.window
    Component.onCompleted: lockedState = screens.lockedDeviceModal(missing, content)
    width: 432
    spacing: 0

    RowLayout {
        spacing: 8
        PortalIcon {
            objectName: "lockedModalIcon"
            Accessible.name: "locked-modal-icon"
            asset: content.lockedState ? content.lockedState.icon : ""
            size: 32
            color: kiosk.primaryColor
        }
        Text {
            objectName: "lockedModalTitle"
            text: content.lockedState ? content.lockedState.title : ""
            font.bold: true
            font.pixelSize: 18
        }
    }
    Text {
        objectName: "lockedModalBody"
        Layout.topMargin: 16
        Layout.preferredWidth: 432
        text: content.lockedState ? content.lockedState.body : ""
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignJustify
        font.pixelSize: 14
    }
    Row {
        objectName: "lockedModalPhone"
        Layout.topMargin: 24
        visible: content.lockedState !== null && content.lockedState.showsPhone
        spacing: 4
        Text { text: content.lockedState ? content.lockedState.phoneLabel : ""; font.pixelSize: 14 }
        Text {
            text: content.lockedState ? content.lockedState.phone : ""
            font.underline: true
            font.pixelSize: 14
            TapHandler { onTapped: content.appWindow.openUrl(content.lockedState.phoneUrl()) }
        }
    }
    Text {
        objectName: "lockedModalFootnote"
        Layout.topMargin: 24
        Layout.preferredWidth: 432
        visible: content.lockedState !== null && content.lockedState.showsFootnote
        text: content.lockedState ? content.lockedState.footnote : ""
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignJustify
        font.pixelSize: 14
    }
}
