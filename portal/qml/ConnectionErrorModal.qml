// Replaces an action tried while the portal is not fully connected. Its text is decided when
// it opens; it closes itself at the first catalogue update that finds both links up.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Popup {
    id: dialog
    objectName: "connectionErrorModal"
    property string message: ""
    modal: true
    anchors.centerIn: parent
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: 8; color: "#FAFAFA" }

    Component.onCompleted: message = kiosk.connectionErrorMessage()
    onClosed: destroy()

    Connections {
        target: kiosk
        function onAppListUpdated() {
            if (kiosk.fullyConnected)
                dialog.close()
        }
    }

    ColumnLayout {
        spacing: 16
        RowLayout {
            spacing: 8
            WarningIcon { size: 24 }
            Text {
                objectName: "connectionErrorTitle"
                text: kiosk.connectionErrorTitle()
                font.pixelSize: 18
                font.bold: true
            }
        }
        Text {
            objectName: "connectionErrorMessage"
            Layout.maximumWidth: 432
            text: dialog.message
            wrapMode: Text.Wrap
            font.pixelSize: 14
        }
        Button {
            objectName: "connectionErrorOk"
            Layout.alignment: Qt.AlignRight
            text: "OK"
            flat: true
            onClicked: dialog.close()
        }
    }
}
