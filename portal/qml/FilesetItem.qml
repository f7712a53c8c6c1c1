// One entry of the catalogue: icon, title and category, the reboot, update and problem
// indicators, the action area, and the first two lines of the description. A tap outside the
// action buttons opens the details screen (the signal open).
import QtQuick
import QtQuick.Layouts

Rectangle {
    id: card
    objectName: "filesetItem"
    property var fileset: null
    // Opens the details screen; the catalogue list connects the home screen's pushDetailPage.
    signal open(var fileset)
    property bool hovered: false
    readonly property color primary: kiosk.primaryColor
    radius: 8
    border.width: 1
    border.color: fileset && fileset.highlighted ? Qt.rgba(primary.r, primary.g, primary.b, 0.2) : "#E2DDDD"
    color: hovered ? "#F1F1F1" : "transparent"
    implicitWidth: 400
    implicitHeight: content.implicitHeight + 32

    // Every drawing of the entry draws its action area again.
    onHoveredChanged: actions.redraw()
    Connections {
        target: card.fileset
        function onChanged() { actions.redraw() }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: card.hovered = true
        onExited: card.hovered = false
        onClicked: card.open(card.fileset)
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            CustomNetworkImage {
                size: 54
                imageData: card.fileset ? card.fileset.iconData : ""
                url: card.fileset ? card.fileset.iconUrl : ""
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "filesetItemTitle"
                    Layout.fillWidth: true
                    text: card.fileset ? card.fileset.title : ""
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "filesetItemCategory"
                    Layout.fillWidth: true
                    visible: card.fileset !== null && card.fileset.categoryName !== ""
                    text: card.fileset ? card.fileset.categoryName : ""
                    font.pixelSize: 12
                    color: "#858585"
                    elide: Text.ElideRight
                }
            }
            TooltipWrapper {
                objectName: "rebootIndicator"
                visible: card.fileset !== null && card.fileset.rebootIcon !== ""
                message: card.fileset ? card.fileset.rebootText : ""
                PortalIcon { asset: card.fileset ? card.fileset.rebootIcon : ""; size: 24 }
            }
            TooltipWrapper {
                objectName: "updateIndicator"
                visible: card.fileset !== null && card.fileset.showsUpdateIndicator
                message: screens.text("Update available", "Mise à jour disponible", "Update verfügbar")
                PortalIcon { asset: "assets/icons/update-now.svg"; size: 24; Accessible.name: "information" }
            }
            TooltipWrapper {
                objectName: "problemIndicator"
                visible: card.fileset !== null && card.fileset.problemIcon !== ""
                message: card.fileset ? card.fileset.problemText : ""
                PortalIcon {
                    asset: card.fileset ? card.fileset.problemIcon : ""
                    size: 24
                    color: card.fileset && card.fileset.problemIsDependency ? "#858585" : "#D9072B"
                    Accessible.name: card.fileset && card.fileset.problemIsDependency ? "information" : "error"
                }
            }
            FilesetActions {
                id: actions
                objectName: card.fileset ? "action-" + card.fileset.revisionId : "action-"
                fileset: card.fileset
                withIcon: true
                withMoreOptions: true
            }
        }
        Text {
            objectName: "filesetItemDescription"
            Layout.fillWidth: true
            Layout.minimumHeight: 52
            text: card.fileset ? card.fileset.plainDescription : ""
            color: card.fileset && card.fileset.hasDescription ? "#1F1F1F" : "#858585"
            font.pixelSize: 14
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
}
