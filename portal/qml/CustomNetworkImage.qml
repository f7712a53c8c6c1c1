// An image from bytes (a data URL), from a web address faded in over the placeholder, or the
// built-in generic picture for anything else (another scheme, or the scheme in capitals).
import QtQuick

Item {
    id: image
    objectName: "customNetworkImage"
    property string placeholder: "assets/images/app_icon.jpg"
    property string url: ""
    property string imageData: ""   // base64 bytes
    property int size: 48
    // "bytes", "url" or "generic": what the image draws.
    readonly property string kind: imageData !== "" ? "bytes" : /^https?:\/\//.test(url) ? "url" : "generic"
    readonly property string shownSource: kind === "bytes" ? "data:image/png;base64," + imageData
                                        : kind === "url" ? url
                                        : "assets/images/kiosk_generic.png"
    width: size
    height: size
    Image {
        objectName: "imagePlaceholder"
        anchors.fill: parent
        visible: image.kind === "url" && shown.opacity < 1
        source: visible ? image.placeholder : ""
        sourceSize: Qt.size(image.size, image.size)
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
    Image {
        id: shown
        objectName: "imageShown"
        anchors.fill: parent
        source: image.shownSource
        sourceSize: Qt.size(image.size, image.size)
        fillMode: Image.PreserveAspectFit
        smooth: true
        // Bytes are decoded at once, so new bytes replace the old picture without a gap.
        asynchronous: image.kind === "url"
        cache: true
        opacity: status === Image.Ready ? 1 : 0
        Behavior on opacity {
            enabled: image.kind === "url"
            NumberAnimation { duration: 300 }
        }
    }
}
