// A two-axis scrolling area: the content in one view that scrolls both ways, a CustomScrollbar
// per axis, and a white gutter strip (12 wide on the right, 12 high at the bottom) behind a bar
// while it is in use, fading over 300 ms. One view scrolls both axes; each bar follows the
// view's movement along its own axis only.
import QtQuick
import QtQuick.Controls.Basic
import Halvex.Portal 1.0

Item {
    id: area
    default property alias content: holder.data
    property alias contentWidth: view.contentWidth
    property alias contentHeight: view.contentHeight
    property alias view: view
    readonly property ScrollbarState verticalState: verticalState
    readonly property ScrollbarState horizontalState: horizontalState

    ScrollbarState { id: verticalState }
    ScrollbarState { id: horizontalState }

    Flickable {
        id: view
        objectName: "scrollView"
        anchors.fill: parent
        clip: true
        flickableDirection: Flickable.AutoFlickIfNeeded
        boundsBehavior: Flickable.StopAtBounds
        Item { id: holder; width: view.contentWidth; height: view.contentHeight }

        ScrollBar.horizontal: CustomScrollbar {
            objectName: "horizontalScrollbar"
            parent: area
            z: 2
            view: view
            x: 0
            y: area.height - height
            width: area.width
            onScroll: function(active) { horizontalState.setIsScrolling(active) }
            onHover: function(active) { horizontalState.setIsHovering(active) }
            onDrag: function(active) { horizontalState.setIsDragging(active) }
        }
        ScrollBar.vertical: CustomScrollbar {
            objectName: "verticalScrollbar"
            parent: area
            z: 2
            view: view
            x: area.width - width
            y: 0
            height: area.height
            onScroll: function(active) { verticalState.setIsScrolling(active) }
            onHover: function(active) { verticalState.setIsHovering(active) }
            onDrag: function(active) { verticalState.setIsDragging(active) }
        }
    }

    Rectangle {
        objectName: "verticalGutter"
        z: 1
        width: 12
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        color: "white"
        opacity: verticalState.inUse ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300 } }
    }
    Rectangle {
        objectName: "horizontalGutter"
        z: 1
        height: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: "white"
        opacity: horizontalState.inUse ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300 } }
    }
}
