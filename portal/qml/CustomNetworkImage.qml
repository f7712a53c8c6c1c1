// An image from bytes (a data URL), from a web address faded in over the placeholder, or the
// built-in generic picture for anything else (another scheme, or the scheme in capitals).
import QtQuick

Item {
    id: image
    property string placeholder: "assets/images/app_icon.jpg"
    property string url: ""
    property string imageData: ""   // base64 bytes
    property int size: 48
    readonly property string shownSource: imageData !== "" ? "data:image/png;base64," + imageData
                                        : /^https?:\/\//.test(url) ? url
                                        : "assets/images/kiosk_generic.png"
    width: size
    height: size
    Image {
        anchors.fill: parent
        source: image.shownSource
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        cache: true
        opacity: status === Image.Ready ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300 } }
    }
}
