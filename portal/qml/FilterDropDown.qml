// A drop-down of the top bar (type and status): the surface colour, corners of radius 8, a
// border in the theme's tertiary colour, no underline; each entry its icon (when it has one,
// 24 wide) and its label, in a row that scrolls sideways when too long.
import QtQuick
import QtQuick.Controls

ComboBox {
    id: box
    textRole: "label"
    font.pixelSize: 14
    readonly property string shownIcon: currentIndex >= 0 && model && model[currentIndex] && model[currentIndex].icon
                                        ? model[currentIndex].icon : ""

    background: Rectangle {
        implicitHeight: 36
        radius: 8
        color: "#FAFAFA"
        border.width: 1
        border.color: box.visualFocus ? kiosk.primaryColor : "#E2DDDD"
    }
    contentItem: Row {
        leftPadding: 8
        spacing: 6
        clip: true
        PortalIcon {
            objectName: "filterShownIcon"
            visible: box.shownIcon !== ""
            asset: box.shownIcon
            size: 24
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: box.displayText
            font: box.font
            color: "#1F1F1F"
            elide: Text.ElideRight
            width: box.availableWidth - (box.shownIcon !== "" ? 30 : 0) - 8
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    delegate: ItemDelegate {
        id: entry
        objectName: "filterEntry"
        required property var modelData
        required property int index
        width: box.popup.width
        highlighted: box.highlightedIndex === index
        contentItem: Flickable {
            implicitHeight: entryRow.implicitHeight
            contentWidth: entryRow.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentWidth > width
            clip: true
            Row {
                id: entryRow
                spacing: 6
                PortalIcon {
                    objectName: "filterEntryIcon"
                    visible: entry.modelData.icon !== undefined && entry.modelData.icon !== ""
                    asset: entry.modelData.icon !== undefined ? entry.modelData.icon : ""
                    size: 24
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "filterEntryLabel"
                    text: entry.modelData.label
                    font: box.font
                    color: "#1F1F1F"
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
