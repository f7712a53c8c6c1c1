// The portal's scrollbar: a fixed look (rounded thumb 8 thick, at least 18 long, 2 off the
// edge), fading out 600 ms after the last use, and reports of its use: scroll(active) for the
// view's own scrolling, hover(active) for the pointer over the bar, drag(active) for a press
// on the thumb. Each end is reported only after the pause.
import QtQuick
import QtQuick.Controls.Basic
import Halvex.Portal 1.0

ScrollBar {
    id: bar
    signal scroll(bool active)
    signal hover(bool active)
    signal drag(bool active)
    // The view whose user scrolls count (the one this bar is attached to).
    property Flickable view: null

    readonly property bool horizontalBar: orientation === Qt.Horizontal
    readonly property color onSurface: "#1C1B1F"
    readonly property real thumbOpacity: activity.dragging ? 0.6 : (activity.hovered ? 0.5 : 0.1)
    // Shown while in use, and until 600 ms after the last use.
    property bool recentlyUsed: false

    hoverEnabled: true
    policy: ScrollBar.AsNeeded
    minimumSize: size > 0 && (horizontalBar ? width : height) > 0 ? Math.min(1, 18 / (horizontalBar ? width : height)) : 0
    padding: 0
    topPadding: horizontalBar ? 2 : 0
    bottomPadding: horizontalBar ? 2 : 0
    leftPadding: horizontalBar ? 0 : 2
    rightPadding: horizontalBar ? 0 : 2

    contentItem: Rectangle {
        objectName: "scrollbarThumb"
        implicitWidth: 8
        implicitHeight: 8
        radius: 20
        color: Qt.rgba(bar.onSurface.r, bar.onSurface.g, bar.onSurface.b, bar.thumbOpacity)
        opacity: bar.recentlyUsed || bar.pressed || bar.hovered ? 1 : 0
        visible: bar.size < 1
        Behavior on opacity { NumberAnimation { duration: 300 } }
    }
    background: Item {}

    ScrollbarActivity {
        id: activity
        objectName: "scrollbarActivity"
        onScroll: function(active) { bar.scroll(active) }
        onHover: function(active) { bar.hover(active) }
        onDrag: function(active) { bar.drag(active) }
    }

    Timer {
        id: fade
        interval: activity.pause
        onTriggered: bar.recentlyUsed = false
    }
    function used() {
        recentlyUsed = true
        fade.restart()
    }

    onHoveredChanged: hovered ? activity.pointerOver() : activity.pointerLeft()
    onPressedChanged: {
        pressed ? activity.pressStarted() : activity.pressEnded()
        used()
    }
    onPositionChanged: used()

    // Only the view's movement along this bar's own axis counts.
    Connections {
        target: bar.view
        enabled: !bar.horizontalBar
        function onMovingVerticallyChanged() {
            activity.userScroll(!bar.view.movingVertically)
            bar.used()
        }
    }
    Connections {
        target: bar.view
        enabled: bar.horizontalBar
        function onMovingHorizontallyChanged() {
            activity.userScroll(!bar.view.movingHorizontally)
            bar.used()
        }
    }
}
