// One action button of a fileset: the split button with its More Options menu when options are
// given, else a plain button with an optional icon. Disabled when there is no press action; a
// tap on a disabled action is absorbed and reaches nothing under it.
import QtQuick
import QtQuick.Controls

Item {
    id: action
    property string label: ""
    property string iconAsset: ""
    property bool pressable: true
    // The More Options menu offers its entries.
    property bool menuEnabled: true
    // A download's part done (0 to 1) fills the button from the left; -1 for none.
    property real progress: -1
    property bool lightStyle: false
    // "primary" (filled in the primary colour) or "surface" (surface colour, dark text and border).
    property string look: "primary"
    property var options: []   // [{label, icon, id}]
    property int fixedWidth: 140
    property int fixedHeight: 32
    signal pressed()
    signal optionChosen(string id)
    readonly property color primary: kiosk.primaryColor
    readonly property var appWindow: ApplicationWindow.window
    readonly property bool split: options.length > 0
    implicitWidth: fixedWidth
    implicitHeight: fixedHeight
    width: fixedWidth
    height: fixedHeight

    // Below the buttons: a tap that a disabled button does not take ends here, not on the card.
    MouseArea {
        objectName: "filesetActionAbsorber"
        anchors.fill: parent
    }

    SplitButton {
        objectName: "filesetActionSplit"
        visible: action.split
        anchors.fill: parent
        label: action.label
        icon: action.iconAsset
        lightStyle: action.lightStyle
        mainAction: action.pressable ? function() { action.pressed() } : null
        menuEnabled: action.menuEnabled
        progress: action.progress
        options: action.options.map(function(o) { return { label: o.label, action: function() { action.optionChosen(o.id) } } })
        onCheckConnection: function(run) { action.appWindow.checkConnection(run) }
    }

    Rectangle {
        id: plain
        objectName: "filesetActionButton"
        visible: !action.split
        anchors.fill: parent
        radius: 8
        readonly property bool filled: action.look === "primary" && !action.lightStyle
        color: !action.pressable ? "#F1F1F1" : filled ? action.primary : "#FAFAFA"
        border.width: 1
        border.color: !action.pressable ? "#858585" : filled ? action.primary : "#1F1F1F"
        readonly property color ink: filled && action.pressable ? kiosk.onPrimaryColor : "#1F1F1F"
        Rectangle {
            objectName: "filesetActionProgress"
            visible: action.progress >= 0
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.margins: 1
            width: Math.max(0, (parent.width - 2) * Math.min(1, action.progress))
            radius: 7
            color: Qt.rgba(action.primary.r, action.primary.g, action.primary.b, 0.25)
        }
        Row {
            anchors.centerIn: parent
            spacing: 6
            PortalIcon {
                objectName: "filesetActionIcon"
                visible: action.iconAsset !== ""
                asset: action.iconAsset
                size: 16
                color: plain.ink
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "filesetActionLabel"
                text: action.label
                color: plain.ink
                font.pixelSize: 14
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                width: Math.min(implicitWidth, action.width - (action.iconAsset !== "" ? 40 : 16))
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        MouseArea {
            anchors.fill: parent
            // Also when disabled, so the tap does not reach the card below.
            cursorShape: action.pressable ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: if (action.pressable) action.appWindow.checkConnection(function() { action.pressed() })
        }
    }
}
