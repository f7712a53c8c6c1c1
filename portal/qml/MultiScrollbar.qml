// A two-axis scrolling area: the content in a horizontal view inside a vertical one, each with
// a CustomScrollbar, and a white gutter strip (12 wide on the right, 12 high at the bottom)
// behind a bar while it is in use, fading over 300 ms.
import QtQuick
import QtQuick.Controls.Basic
import Halvex.Portal 1.0

Item {
    id: area
    default property alias content: holder.data
    property alias contentWidth: inner.contentWidth
    property alias contentHeight: outer.contentHeight
    property alias verticalView: outer
    property alias horizontalView: inner
    readonly property ScrollbarState verticalState: verticalState
    readonly property ScrollbarState horizontalState: horizontalState

    ScrollbarState { id: verticalState }
    ScrollbarState { id: horizontalState }

    Flickable {
        id: outer
        objectName: "verticalView"
        anchors.fill: parent
        clip: true
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width

        Flickable {
            id: inner
            objectName: "horizontalView"
            width: outer.width
            height: outer.contentHeight
            clip: true
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            contentHeight: height
            Item { id: holder; width: inner.contentWidth; height: inner.contentHeight }
            ScrollBar.horizontal: CustomScrollbar {
                objectName: "horizontalScrollbar"
                parent: area
                z: 2
                view: inner
                x: 0
                y: area.height - height
                width: area.width
                onScroll: function(active) { horizontalState.setIsScrolling(active) }
                onHover: function(active) { horizontalState.setIsHovering(active) }
                onDrag: function(active) { horizontalState.setIsDragging(active) }
            }
        }

        ScrollBar.vertical: CustomScrollbar {
            objectName: "verticalScrollbar"
            parent: area
            z: 2
            view: outer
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
