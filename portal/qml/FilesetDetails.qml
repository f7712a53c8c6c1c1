// The page of one fileset on its details screen: header, status line, description with Read
// More beyond 1000 characters, and the information row.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Flickable {
    id: page
    objectName: "filesetDetails"
    property var details: null
    property bool expanded: false
    readonly property var appWindow: ApplicationWindow.window
    readonly property color primary: kiosk.primaryColor
    contentHeight: column.height + 48
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: CustomScrollbar { view: page }

    // A positioner, not a layout: the description's height follows its width, which a layout
    // reads before the text is wrapped (an empty band, the cards pushed out of the window).
    Column {
        id: column
        x: 24
        y: 24
        width: page.width - 48
        spacing: 24

        // FilesetHeader
        RowLayout {
            objectName: "filesetHeader"
            width: parent.width
            spacing: 16
            ElevatedBox {
                Layout.preferredWidth: 128
                Layout.preferredHeight: 128
                padding: 0
                CustomNetworkImage {
                    size: 128
                    imageData: page.details ? page.details.iconData : ""
                    url: page.details ? page.details.iconUrl : ""
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    objectName: "detailsTitle"
                    Layout.fillWidth: true
                    text: page.details ? page.details.title : ""
                    font.pixelSize: 22
                    font.bold: true
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "detailsPublisher"
                    Layout.fillWidth: true
                    visible: page.details !== null && page.details.publisher !== ""
                    text: page.details ? page.details.publisher : ""
                    font.pixelSize: 14
                    font.weight: Font.Light
                    elide: Text.ElideRight
                }
                Rectangle {
                    objectName: "rebootBadge"
                    visible: page.details !== null && (page.details.rebootMode === "soft" || page.details.rebootMode === "hard")
                    implicitWidth: rebootRow.implicitWidth + 16
                    implicitHeight: 32
                    radius: 8
                    color: "#F1F1F1"
                    border.color: "#C3C3C3"
                    Row {
                        id: rebootRow
                        anchors.centerIn: parent
                        spacing: 6
                        PortalIcon { asset: page.details ? page.details.rebootIcon : ""; size: 24 }
                        Text {
                            text: page.details ? page.details.rebootText : ""
                            color: "#1F1F1F"
                            font.weight: Font.Light
                            font.pixelSize: 14
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }

        // FilesetStatusView
        RowLayout {
            objectName: "filesetStatusView"
            visible: page.details !== null && page.details.statusViewShown
            spacing: 12
            Text {
                text: screens.text("Status", "Statut", "Status")
                font.bold: true
                font.pixelSize: 16
            }
            Rectangle {
                objectName: "statusBadge"
                readonly property string kind: page.details ? page.details.statusBadge : ""
                readonly property color tint: kind === "dependency" ? "#858585" : kind === "problem" ? "#D9072B" : "#7ED321"
                // The success green is too pale for text on its light background: icon and text
                // take a darker shade of it.
                readonly property color ink: kind === "installed" ? "#2F7A0C" : tint
                visible: kind !== ""
                implicitWidth: badgeRow.implicitWidth + 16
                implicitHeight: 32
                radius: 8
                color: kind === "dependency" ? "white" : kind === "problem" ? "#FEE1E6" : "#EDFADF"
                border.color: tint
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 6
                    PortalIcon {
                        size: 24
                        color: parent.parent.ink
                        asset: parent.parent.kind === "dependency" ? "assets/icons/information.svg"
                             : parent.parent.kind === "problem" ? "assets/icons/warning--alt.svg"
                             : "assets/icons/checkmark--outline.svg"
                    }
                    Text {
                        objectName: "statusBadgeText"
                        text: page.details ? page.details.statusBadgeText : ""
                        color: parent.parent.ink
                        font.weight: Font.Light
                        font.pixelSize: 14
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            Rectangle {
                objectName: "updateBadge"
                visible: page.details !== null && page.details.showsUpdateBadge
                implicitWidth: updateRow.implicitWidth + 16
                implicitHeight: 32
                radius: 8
                color: "#F1F1F1"
                border.color: "#C3C3C3"
                Row {
                    id: updateRow
                    anchors.centerIn: parent
                    spacing: 6
                    PortalIcon { asset: "assets/icons/update-now.svg"; size: 24 }
                    Text {
                        text: screens.text("Update available", "Mise à jour disponible", "Update verfügbar")
                        color: "#1F1F1F"
                        font.pixelSize: 14
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }

        // Description, nothing at all when it is empty
        Column {
            objectName: "descriptionSection"
            visible: page.details !== null && page.details.hasDescription
            width: parent.width
            spacing: 8
            readonly property bool full: page.expanded || (page.details !== null && !page.details.descriptionLong)
            Text {
                text: screens.text("Description", "Description", "Beschreibung")
                font.bold: true
                font.pixelSize: 16
            }
            Item {
                width: parent.width
                height: Math.max(fullText.visible ? fullText.height : 0, shortText.visible ? shortText.height : 0)
                Text {
                    id: fullText
                    objectName: "fullDescription"
                    width: parent.width
                    visible: opacity > 0
                    opacity: parent.parent.full ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 100 } }
                    text: page.details ? page.details.fullDescription : ""
                    textFormat: page.details && page.details.descriptionIsHtml ? Text.RichText : Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 16
                    onLinkActivated: function(link) { if (page.details.isOpenableLink(link)) page.appWindow.openUrl(link) }
                }
                Text {
                    id: shortText
                    objectName: "shortDescription"
                    width: parent.width
                    visible: opacity > 0
                    opacity: parent.parent.full ? 0 : 1
                    Behavior on opacity { NumberAnimation { duration: 100 } }
                    readonly property bool html: page.details !== null && page.details.descriptionIsHtml
                    text: page.details ? page.details.shortDescription : ""
                    textFormat: html ? Text.RichText : Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 16
                    lineHeight: html ? 1 : 1.5
                    maximumLineCount: html ? 100000 : 6
                    elide: html ? Text.ElideNone : Text.ElideRight
                    onLinkActivated: function(link) { if (page.details.isOpenableLink(link)) page.appWindow.openUrl(link) }
                }
            }
            // ReadMoreButton
            Text {
                objectName: "readMoreButton"
                visible: page.details !== null && page.details.descriptionLong
                text: page.expanded ? screens.text("Read Less", "Voir moins", "Weniger anzeigen")
                                    : screens.text("Read More", "Voir plus", "Mehr anzeigen")
                font.bold: true
                color: page.primary
                font.pixelSize: 14
                TapHandler { onTapped: page.expanded = !page.expanded }
            }
        }

        // FilesetInformation
        ColumnLayout {
            objectName: "filesetInformation"
            readonly property var items: {
                var list = []
                if (!page.details)
                    return list
                if (page.details.releaseDateText !== "")
                    list.push({ icon: "assets/icons/recently-viewed.svg", label: screens.text("Updated", "Mis à jour", "Aktualisiert"), value: page.details.releaseDateText })
                if (page.details.version !== "")
                    list.push({ icon: "assets/icons/version.svg", label: screens.text("Version", "Version", "Version"), value: page.details.version })
                if (page.details.size !== "")
                    list.push({ icon: "assets/icons/package.svg", label: screens.text("Size", "Taille", "Größe"), value: page.details.size })
                return list
            }
            visible: items.length > 0
            spacing: 8
            Text {
                text: screens.text("Information", "Information", "Information")
                font.bold: true
                font.pixelSize: 16
            }
            RowLayout {
                spacing: 16
                Repeater {
                    model: parent.parent.items
                    ElevatedBox {
                        objectName: "informationItem"
                        Layout.preferredWidth: 175
                        Layout.preferredHeight: 96
                        ColumnLayout {
                            anchors.fill: parent
                            spacing: 4
                            PortalIcon { asset: modelData.icon; size: 24; color: page.primary }
                            Text { text: modelData.label; font.bold: true; font.pixelSize: 14 }
                            OverflowingText { Layout.fillWidth: true; text: modelData.value; objectName: "informationValue" }
                        }
                    }
                }
            }
        }
    }
}
