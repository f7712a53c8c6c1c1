// Asks before an uninstall. Cancel and a click on the backdrop send nothing; the Uninstall
// button runs through the connection check, so while not connected the connection error
// dialog opens over this one, which stays open.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Popup {
    id: dialog
    objectName: "confirmUninstallDialog"
    property var actions: null
    property var appWindow: null
    modal: true
    anchors.centerIn: parent
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: 8; color: "#FAFAFA" }
    onClosed: destroy()

    ColumnLayout {
        spacing: 16
        Text {
            objectName: "confirmUninstallTitle"
            text: dialog.actions ? dialog.actions.confirmTitle : ""
            font.pixelSize: 18
            font.bold: true
        }
        Text {
            objectName: "confirmUninstallText"
            Layout.minimumWidth: 480
            text: dialog.actions ? dialog.actions.confirmText : ""
            wrapMode: Text.Wrap
            font.pixelSize: 14
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                objectName: "confirmUninstallCancel"
                leftPadding: 20
                rightPadding: 20
                topPadding: 8
                bottomPadding: 8
                text: screens.text("Cancel", "Annuler", "Abbrechen")
                onClicked: dialog.close()
                background: Rectangle { radius: 8; color: "white"; border.color: "#858585" }
            }
            Button {
                objectName: "confirmUninstallOk"
                leftPadding: 20
                rightPadding: 20
                topPadding: 8
                bottomPadding: 8
                text: screens.text("Uninstall", "Désinstaller", "Deinstallation")
                background: Rectangle { radius: 8; color: "white"; border.color: "#D9072B" }
                onClicked: dialog.appWindow.checkConnection(function() {
                    var actions = dialog.actions
                    dialog.close()
                    actions.uninstall()
                })
            }
        }
    }
}
