// The user's applications that are still running, with Quit for each and Quit All. Takes no
// room while no list has arrived or the list is empty.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ColumnLayout {
    id: list
    objectName: "runningApplicationsList"
    property var listState: null
    readonly property var applications: listState ? listState.applications : []
    visible: applications.length > 0
    spacing: 8
    Component.onCompleted: listState = screens.runningApplicationsList(list)
    Component.onDestruction: if (listState) listState.dispose()

    RowLayout {
        Layout.fillWidth: true
        Text {
            objectName: "runningApplicationsCount"
            Layout.fillWidth: true
            text: list.listState ? list.listState.countText : ""
            font.bold: true
            font.pixelSize: 14
        }
        Button {
            objectName: "quitAllButton"
            flat: true
            text: list.listState ? list.listState.quitAllLabel : ""
            onClicked: list.listState.quitAll()
        }
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(180, rows.contentHeight + 2)
        radius: 4
        border.color: "#E2DDDD"
        color: "transparent"
        ListView {
            id: rows
            anchors.fill: parent
            anchors.margins: 1
            clip: true
            model: list.applications
            delegate: RowLayout {
                objectName: "runningApplicationRow"
                width: rows.width
                height: 36
                spacing: 8
                Item {
                    Layout.leftMargin: 8
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                    Image { anchors.fill: parent; visible: modelData.icon !== ""; source: modelData.icon; fillMode: Image.PreserveAspectFit }
                    PortalIcon { anchors.fill: parent; visible: modelData.icon === ""; asset: "assets/icons/application.svg"; color: "#858585" }
                }
                Text { Layout.fillWidth: true; text: modelData.name; elide: Text.ElideRight; font.pixelSize: 14 }
                Button {
                    objectName: "quitButton"
                    flat: true
                    text: list.listState.quitLabel
                    ToolTip.visible: hovered
                    ToolTip.text: list.listState.quitTooltip(modelData.name)
                    onClicked: list.listState.quit(index)
                }
            }
        }
    }
}
