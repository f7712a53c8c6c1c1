// The reboot dialog over the whole window: what is required and by when, the applications
// still running, the countdowns, and the progress view while the installation runs (black
// surface, install lock held). It can be closed only while no deadline has passed and the
// installation is not running; closeRequested asks the home screen to close it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Popup {
    id: dialog
    objectName: "rebootModal"
    signal closeRequested()
    property var modalState: null
    // Over the whole window, whatever item opened it.
    x: parent ? -parent.mapToItem(null, 0, 0).x : 0
    y: parent ? -parent.mapToItem(null, 0, 0).y : 0
    width: Overlay.overlay ? Overlay.overlay.width : 0
    height: Overlay.overlay ? Overlay.overlay.height : 0
    modal: true
    padding: 0
    closePolicy: Popup.NoAutoClose

    Component.onCompleted: modalState = screens.rebootModal(dialog)
    onClosed: if (modalState) modalState.dispose()
    Connections {
        target: dialog.modalState
        function onCloseRequested() { dialog.closeRequested() }
    }

    Overlay.modal: Item {}
    background: Rectangle {
        objectName: "rebootModalSurface"
        color: dialog.modalState && dialog.modalState.progressMode ? "black" : "transparent"
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    contentItem: Item {
        // A tap outside the dialog closes it when closing is allowed.
        MouseArea {
            objectName: "rebootModalBarrier"
            anchors.fill: parent
            onClicked: if (dialog.modalState) dialog.modalState.requestClose()
        }
        Rectangle {
            id: card
            objectName: "rebootModalCard"
            anchors.centerIn: parent
            width: 600 + 48
            height: body.implicitHeight + 48
            radius: 8
            color: "#FAFAFA"
            border.color: "#E2DDDD"
            // Taps on the dialog itself do nothing.
            MouseArea { anchors.fill: parent }
            readonly property var s: dialog.modalState

            ColumnLayout {
                id: body
                x: 24
                y: 24
                width: 600
                spacing: 16
                DialogTitle {
                    Layout.fillWidth: true
                    icon: "assets/icons/reboot--hard.svg"
                    text: card.s ? card.s.title : ""
                    closeButton: card.s !== null && card.s.closingAllowed
                    onCloseRequested: card.s.requestClose()
                }
                Text {
                    objectName: "rebootMessage"
                    Layout.fillWidth: true
                    text: card.s ? card.s.message : ""
                    visible: text !== ""
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                }
                ColumnLayout {
                    objectName: "rebootProgress"
                    visible: card.s !== null && card.s.progressMode
                    Layout.fillWidth: true
                    spacing: 8
                    Text { text: card.s ? card.s.messageDetail : ""; font.bold: true; font.pixelSize: 14 }
                    Text { objectName: "rebootStatusText"; text: card.s ? card.s.statusText : ""; font.bold: true; font.pixelSize: 14 }
                    ProgressBar {
                        objectName: "rebootProgressBar"
                        Layout.fillWidth: true
                        indeterminate: card.s === null || card.s.progress < 0
                        value: card.s && card.s.progress >= 0 ? card.s.progress : 0
                    }
                }
                ColumnLayout {
                    objectName: "rebootDeadlineView"
                    visible: card.s !== null && !card.s.progressMode
                    Layout.fillWidth: true
                    spacing: 12
                    Text { text: card.s ? card.s.saveWorkText : ""; font.pixelSize: 14 }
                    Text {
                        objectName: "rebootDeadlineLine"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: card.s ? card.s.deadlineLine : ""
                        wrapMode: Text.Wrap
                        font.pixelSize: 14
                        font.bold: true
                    }
                    RunningApplicationsList { Layout.fillWidth: true }
                    Button {
                        objectName: "startInstallationButton"
                        Layout.alignment: Qt.AlignRight
                        text: card.s ? card.s.startLabel : ""
                        onClicked: card.s.startReboot()
                    }
                }
            }
        }
    }
}
