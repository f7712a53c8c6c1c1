// Its child under a shimmer moving from the theme's light grey to its highlight: the look of
// content still loading.
import QtQuick

Item {
    id: shimmer
    default property alias content: inner.data
    Item { id: inner; anchors.fill: parent }
    Rectangle {
        anchors.fill: parent
        radius: 8
        clip: true
        color: "#F1F1F1"
        Rectangle {
            id: band
            width: parent.width / 3
            height: parent.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "#F1F1F1" }
                GradientStop { position: 0.5; color: "#ECECEC" }
                GradientStop { position: 1; color: "#F1F1F1" }
            }
            // Only while someone can see it: a hidden placeholder or window draws nothing.
            NumberAnimation on x {
                objectName: "shimmerAnimation"
                from: -band.width; to: shimmer.width; duration: 1200; loops: Animation.Infinite
                running: shimmer.visible && shimmer.Window.visibility !== Window.Hidden
                         && shimmer.Window.visibility !== Window.Minimized
            }
        }
    }
}
