// A raised surface for cards: rounded corners and a soft grey edge.
import QtQuick

Rectangle {
    property int padding: 16
    default property alias content: inner.data
    radius: 8
    color: "#FAFAFA"
    border.color: Qt.rgba(0.5, 0.5, 0.5, 0.2)
    Item { id: inner; anchors.fill: parent; anchors.margins: parent.padding }
}
