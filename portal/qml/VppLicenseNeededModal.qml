// An App Store licence that needs the user to join the organisation (or an active account).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Popup {
    id: dialog
    objectName: "vppLicenseNeededModal"
    property var fileset: null
    property var outcome: ({})
    property bool transparentBarrier: false
    modal: true
    anchors.centerIn: parent
    padding: 24
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { radius: 8; color: "#FAFAFA" }
    Overlay.modal: Rectangle { color: dialog.transparentBarrier ? "transparent" : Qt.rgba(0, 0, 0, 0.5) }
    onClosed: destroy()

    ColumnLayout {
        spacing: 12
        PortalIcon { Layout.alignment: Qt.AlignRight; asset: "assets/icons/close.svg"; size: 32
            TapHandler { onTapped: dialog.close() } }
        RowLayout {
            spacing: 8
            PortalIcon { asset: "assets/icons/events--alt.svg"; size: 32 }
            Text {
                objectName: "vppLicenseTitle"
                text: dialog.outcome.title || ""
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
        }
        RowLayout {
            Layout.maximumWidth: 432
            spacing: 12
            CustomNetworkImage {
                size: 32
                imageData: dialog.fileset ? dialog.fileset.iconData : ""
                url: dialog.fileset ? dialog.fileset.iconUrl : ""
            }
            Text {
                objectName: "vppLicenseText"
                Layout.maximumWidth: 388
                wrapMode: Text.Wrap
                textFormat: Text.StyledText
                font.pixelSize: 14
                function esc(t) { return String(t).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;") }
                text: "<b>" + esc(dialog.fileset ? dialog.fileset.title : "") + "</b> " + esc(dialog.outcome.description || "")
                      + (dialog.outcome.note ? "<br>" + esc(dialog.outcome.note) : "")
            }
        }
        Button {
            objectName: "vppLicenseCancel"
            Layout.alignment: Qt.AlignRight
            text: screens.text("Cancel", "Annuler", "Abbrechen")
            onClicked: dialog.close()
        }
    }
}
