// A category of the catalogue: its icon (a web image with a shimmer while it loads, a tinted
// asset, or base64 bytes; the fallback icon when none of these can be shown) and its name.
import QtQuick
import QtQuick.Layouts

RowLayout {
    id: label
    objectName: "categoryLabel"
    property var category: ({ name: "", iconData: "" })
    property color iconColor: "#1F1F1F"
    readonly property string iconText: category && category.iconData ? category.iconData : ""
    readonly property string kind: /^https?:\/\//.test(iconText) ? "url"
                                 : /^assets\/icons\//.test(iconText) ? "asset"
                                 : iconText !== "" ? "bytes" : "fallback"
    spacing: 8

    Item {
        objectName: "categoryIcon"
        Layout.preferredWidth: 24
        Layout.preferredHeight: 24
        property bool failed: image.status === Image.Error || (label.kind === "bytes" && image.status === Image.Null)
        Image {
            id: image
            anchors.fill: parent
            visible: (label.kind === "url" || label.kind === "bytes") && status === Image.Ready
            source: label.kind === "url" ? label.iconText
                  : label.kind === "bytes" ? "data:image/png;base64," + label.iconText : ""
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }
        ShimmerWrapper {
            objectName: "loadingIcon"
            anchors.fill: parent
            visible: label.kind === "url" && image.status === Image.Loading
        }
        PortalIcon {
            objectName: "categoryAssetIcon"
            anchors.fill: parent
            visible: label.kind === "asset" || label.kind === "fallback" || parent.failed
            asset: label.kind === "asset" ? label.iconText : "assets/icons/data--categorical.svg"
            color: label.iconColor
        }
    }
    OverflowingText {
        Layout.fillWidth: true
        text: label.category ? label.category.name : ""
        font.pixelSize: 16
        font.weight: Font.Medium
    }
}
