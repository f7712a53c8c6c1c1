// The action area of one fileset: what the user can do with it now (Install, Uninstall, the
// More Options menu) or what is under way (Requesting..., Requested, Uninstalling...).
// Its parent calls redraw() whenever it draws the area again.
import QtQuick
import QtQuick.Controls

Item {
    id: area
    property var fileset: null
    property bool withIcon: true
    property bool withMoreOptions: true
    readonly property var appWindow: ApplicationWindow.window
    readonly property var actions: stateHolder.value
    implicitWidth: 140
    implicitHeight: 32
    width: 140
    height: 32

    QtObject {
        id: stateHolder
        property var value: area.fileset ? screens.filesetActions(area.fileset, area.withIcon, area.withMoreOptions, area) : null
    }
    function redraw() {
        if (area.actions)
            area.actions.redraw()
    }
    // The state lives with the fileset's view, so an entry made again keeps it.

    Row {
        objectName: "actionRequesting"
        visible: area.actions !== null && area.actions.mode === "requesting"
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Spinner { width: 32; height: 32 }
        Text { text: area.actions ? area.actions.label : ""; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
    }

    FilesetAction {
        objectName: "filesetAction"
        visible: area.actions !== null && area.actions.mode !== "requesting" && area.actions.mode !== ""
        label: area.actions ? area.actions.label : ""
        iconAsset: area.actions ? area.actions.iconAsset : ""
        pressable: area.actions ? area.actions.enabled : false
        lightStyle: area.actions ? area.actions.lightStyle : false
        look: area.actions && area.actions.mode === "install" ? "primary" : "surface"
        options: area.actions ? area.actions.options : []
        menuEnabled: screens.actionsAvailable
        progress: area.actions ? area.actions.progress : -1
        onPressed: {
            if (area.actions.mode === "install")
                area.actions.install()
            else if (area.actions.mode === "uninstall")
                confirmComponent.createObject(area.appWindow.contentItem, { actions: area.actions, appWindow: area.appWindow }).open()
        }
        onOptionChosen: function(id) { area.actions.runOption(id) }
    }

    Component {
        id: confirmComponent
        ConfirmUninstallDialog {}
    }
}
