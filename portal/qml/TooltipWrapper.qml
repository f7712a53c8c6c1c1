// Its child with a tooltip above it: white small text on the theme's tooltip background.
import QtQuick
import QtQuick.Controls

Item {
    id: wrapper
    property string message: ""
    default property alias content: inner.data
    implicitWidth: inner.childrenRect.width
    implicitHeight: inner.childrenRect.height
    Item { id: inner; anchors.fill: parent }
    HoverHandler { id: hover }
    ToolTip {
        visible: hover.hovered && wrapper.message !== ""
        y: -height - 4
        contentItem: Text { text: wrapper.message; color: "white"; font.pixelSize: 12 }
        background: Rectangle { radius: 4; color: "#383838" }
    }
}
