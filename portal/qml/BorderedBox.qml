// A box whose chosen sides carry a border. Corners are rounded (8) only when all four sides
// are drawn because no side list was given.
import QtQuick

Item {
    id: box
    // None: all four sides. Otherwise a list of "top", "right", "bottom", "left".
    property var sides: null
    property color backgroundColor: "transparent"
    property color borderColor: primaryBorder ? Qt.rgba(0.016, 0.396, 0.855, 0.2) : "#E2DDDD"
    property bool primaryBorder: false
    property int borderWidth: 1
    default property alias content: inner.data
    readonly property bool rounded: sides === null
    readonly property real cornerRadius: rounded ? 8 : 0

    function hasSide(side) { return sides === null || sides.indexOf(side) >= 0 }

    Rectangle {
        anchors.fill: parent
        radius: box.cornerRadius
        color: box.backgroundColor
        border.width: box.rounded ? box.borderWidth : 0
        border.color: box.borderColor
    }
    Rectangle { visible: !box.rounded && box.hasSide("top"); width: parent.width; height: box.borderWidth; color: box.borderColor }
    Rectangle { visible: !box.rounded && box.hasSide("bottom"); anchors.bottom: parent.bottom; width: parent.width; height: box.borderWidth; color: box.borderColor }
    Rectangle { visible: !box.rounded && box.hasSide("left"); width: box.borderWidth; height: parent.height; color: box.borderColor }
    Rectangle { visible: !box.rounded && box.hasSide("right"); anchors.right: parent.right; width: box.borderWidth; height: parent.height; color: box.borderColor }
    Item { id: inner; anchors.fill: parent }
}
