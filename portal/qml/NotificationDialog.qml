// One user notification in a dialog: title, author, body, and OK, or Close and the link's
// button (which opens the link and leaves the dialog open). A tap on the barrier does not
// close it; a further dialog over an open one has a transparent barrier.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Popup {
    id: dialog
    objectName: "notificationDialog"
    property string title: ""
    property string body: ""
    property string author: ""
    property string url: ""
    property string urlLabel: ""
    property bool transparentBarrier: false
    property var appWindow: null
    readonly property bool hasLink: url !== "" && urlLabel !== ""
    modal: true
    anchors.centerIn: parent
    padding: 24
    contentWidth: 470
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { radius: 8; color: "#FAFAFA" }
    Overlay.modal: Rectangle { color: dialog.transparentBarrier ? "transparent" : Qt.rgba(0, 0, 0, 0.5) }
    onClosed: destroy()

    ColumnLayout {
        width: 470
        spacing: 12
        // NotificationDialogContent
        DialogTitle {
            Layout.fillWidth: true
            icon: "assets/icons/notification.svg"
            text: dialog.title
            closeButton: true
            onCloseRequested: dialog.close()
        }
        OverflowingText {
            objectName: "notificationAuthor"
            Layout.fillWidth: true
            text: dialog.author
            font.italic: true
            color: "#858585"
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.maximumHeight: 320
            Layout.preferredHeight: Math.min(320, bodyText.implicitHeight)
            Text {
                id: bodyText
                objectName: "notificationBody"
                width: 470
                text: dialog.body
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignJustify
                textFormat: Text.PlainText
                font.pixelSize: 14
            }
        }
        // getNotificationDialogActions
        RowLayout {
            Layout.alignment: dialog.hasLink ? Qt.AlignRight : Qt.AlignHCenter
            spacing: 8
            Button {
                objectName: "notificationClose"
                visible: dialog.hasLink
                implicitWidth: Math.max(115, contentItem.implicitWidth + 24)
                implicitHeight: 38
                text: screens.text("Close", "Fermer", "Schließen")
                background: Rectangle { radius: 8; color: "white"; border.color: "#858585" }
                onClicked: dialog.close()
            }
            RaisedButton {
                objectName: "notificationPrimary"
                implicitWidth: Math.max(115, contentItem.implicitWidth + 24)
                implicitHeight: 38
                text: dialog.hasLink ? dialog.urlLabel : "OK"
                onClicked: dialog.hasLink ? dialog.appWindow.openUrl(dialog.url) : dialog.close()
            }
        }
    }
}
