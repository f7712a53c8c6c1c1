// A main action with a drop-down of further actions. Every action goes through the shell's
// connection check, so it runs only while the portal is fully connected.
import QtQuick
import QtQuick.Controls

Item {
    id: split
    property string label: ""
    property string icon: ""   // asset path; none when empty
    property var mainAction: null
    property var options: []   // [{ label, action }]
    property bool lightStyle: false
    // The drop-down offers its actions (off while nothing can be done).
    property bool menuEnabled: true
    // A download's part done (0 to 1) fills the button from the left; -1 for none.
    property real progress: -1
    readonly property color primary: kiosk.primaryColor
    signal checkConnection(var action)
    implicitHeight: 32
    implicitWidth: 138
    height: 32
    width: Math.min(138, implicitWidth)

    // Nothing to press at all: drawn as off as a plain disabled button.
    readonly property bool allOff: mainAction === null && !menuEnabled
    BorderedBox {
        anchors.fill: parent
        backgroundColor: split.allOff ? "#F1F1F1"
                         : split.lightStyle ? "white" : Qt.rgba(split.primary.r, split.primary.g, split.primary.b, 0.9)
        borderColor: split.allOff || split.lightStyle ? "#858585" : split.primary
    }
    Rectangle {
        objectName: "splitButtonProgress"
        visible: split.progress >= 0
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 1
        width: Math.max(0, (parent.width - 2) * Math.min(1, split.progress))
        radius: 7
        color: Qt.rgba(split.primary.r, split.primary.g, split.primary.b, 0.25)
    }
    Button {
        id: mainButton
        objectName: "splitButtonMain"
        anchors.left: parent.left
        anchors.right: divider.left
        height: parent.height
        text: split.label
        flat: true
        enabled: split.mainAction !== null
        onClicked: split.checkConnection(split.mainAction)
        leftPadding: 6
        rightPadding: 4
        background: Rectangle {
            // Left corners rounded: the square right half is covered by the second rectangle.
            visible: !mainButton.enabled && split.progress < 0
            radius: 8
            color: "#E2DDDD"
            Rectangle { anchors.right: parent.right; width: parent.width / 2; height: parent.height; color: parent.color }
        }
        contentItem: Item {
            implicitWidth: mainRow.implicitWidth
            implicitHeight: mainRow.implicitHeight
            Row {
                id: mainRow
                anchors.centerIn: parent
                spacing: 6
                PortalIcon {
                    objectName: "splitButtonIcon"
                    visible: split.icon !== ""
                    asset: split.icon
                    size: 16
                    color: split.lightStyle ? "#858585" : "white"
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "splitButtonLabel"
                    text: split.label
                    color: split.lightStyle ? "#1C1B1F" : "white"
                    font.pixelSize: 14
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 9
                    width: Math.min(implicitWidth, mainButton.availableWidth - (split.icon !== "" ? 22 : 0))
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
    Rectangle {
        id: divider
        anchors.right: menuButton.left
        anchors.verticalCenter: parent.verticalCenter
        width: 1
        height: 24
        color: Qt.rgba(0.98, 0.98, 0.98, 0.35)
    }
    Button {
        id: menuButton
        objectName: "splitButtonMenu"
        Accessible.name: "split-button-actions-button"
        anchors.right: parent.right
        width: 32
        height: parent.height
        text: "\u25BE"
        flat: true
        enabled: split.menuEnabled
        ToolTip.text: kiosk.tr3("More Options", "Weitere Optionen", "Plus d'options")
        onClicked: menu.popup(menuButton, 0, 36)
    }
    Menu {
        id: menu
        objectName: "splitButtonOptions"
        Repeater {
            model: split.options
            MenuItem {
                height: 48
                text: modelData.label
                onTriggered: split.checkConnection(modelData.action)
            }
        }
    }
}
