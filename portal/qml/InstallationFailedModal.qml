// Why an installation failed, with Try Again where a retry can help. Closes with false
// (Cancel, close icon) or true (Try Again).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Popup {
    id: dialog
    objectName: "installationFailedModal"
    property var fileset: null
    property var outcome: ({})
    property bool transparentBarrier: false
    property bool result: false
    modal: true
    anchors.centerIn: parent
    padding: 24
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { radius: 8; color: "#FAFAFA" }
    Overlay.modal: Rectangle { color: dialog.transparentBarrier ? "transparent" : Qt.rgba(0, 0, 0, 0.5) }
    onClosed: destroy()

    function finish(value) {
        result = value
        close()
    }

    ColumnLayout {
        spacing: 12
        PortalIcon { Layout.alignment: Qt.AlignRight; asset: "assets/icons/close.svg"; size: 32
            TapHandler { onTapped: dialog.finish(false) } }
        RowLayout {
            spacing: 8
            PortalIcon { asset: "assets/icons/warning--alt.svg"; size: 32; color: "#D9072B" }
            Text {
                text: screens.text("Installation failed", "Échec de l'installation", "Installation fehlgeschlagen")
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
        }
        RowLayout {
            Layout.minimumWidth: 432
            spacing: 12
            CustomNetworkImage {
                size: 32
                imageData: dialog.fileset ? dialog.fileset.iconData : ""
                url: dialog.fileset ? dialog.fileset.iconUrl : ""
            }
            Text {
                objectName: "installationFailedText"
                Layout.preferredWidth: 350
                wrapMode: Text.Wrap
                textFormat: Text.StyledText
                font.pixelSize: 14
                function esc(t) { return String(t).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;") }
                text: esc(dialog.outcome.title || "") + " <b>" + esc(dialog.fileset ? dialog.fileset.title : "") + "</b><br>"
                      + (dialog.outcome.showsErrorLabel ? "<b>" + esc(screens.text("Error:", "Erreur :", "Fehler:")) + "</b> " : "")
                      + esc(dialog.outcome.description || "")
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                objectName: "installationFailedCancel"
                text: screens.text("Cancel", "Annuler", "Abbrechen")
                onClicked: dialog.finish(false)
            }
            Button {
                objectName: "installationFailedRetry"
                visible: dialog.outcome.retryOffered === true
                text: screens.text("Try Again", "Réessayer", "Versuchen Sie es erneut")
                onClicked: {
                    if (dialog.outcome.retry)
                        screens.retryInstall(dialog.fileset)
                    dialog.finish(true)
                }
            }
        }
    }
}
