// The App Store invitations panel under the top bar's button: one Join row per organisation
// that invited the user, one Retired row per retired one, or the empty view. Follows the
// app-wide invitations while it is open; a tap outside closes it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Popup {
    id: panel
    objectName: "vppUserDialog"
    property var appWindow: null
    readonly property var invites: screens.vppInvites
    readonly property bool empty: invites.activeInvitations.length === 0 && invites.retiredOrganizations.length === 0
    x: appWindow ? appWindow.width - width - 20 - (parent ? parent.mapToItem(null, 0, 0).x : 0) : 0
    y: 72 - (parent ? parent.mapToItem(null, 0, 0).y : 0)
    width: 390
    height: 360
    modal: false
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    padding: 16
    onClosed: destroy()
    background: Rectangle { radius: 8; color: "white"; border.color: "#E2DDDD" }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            Text {
                objectName: "vppDialogTitle"
                text: screens.text("Organizations", "Invitations", "Organisationen")
                font.weight: Font.DemiBold
                font.pixelSize: 16
                Layout.fillWidth: true
            }
            PortalIcon {
                objectName: "vppDialogClose"
                asset: "assets/icons/close.svg"
                size: 20
                MouseArea { anchors.fill: parent; onClicked: panel.close() }
            }
        }
        Text {
            objectName: "vppDialogNote"
            visible: !panel.empty
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: "#525252"
            text: screens.text("You will not be able to download any books or apps requiring a licence until your registration is complete.",
                               "Vous ne pourrez pas télécharger de livres ou d'applications sous licence jusqu'à ce que votre inscription soit finalisée.",
                               "Bis Ihre Registrierung abgeschlossen ist, können Sie keine Bücher oder Apps herunterladen, für die eine Lizenz erforderlich ist.")
        }
        Rectangle { visible: !panel.empty; Layout.fillWidth: true; Layout.preferredHeight: 1; color: "#E2DDDD" }
        ListView {
            objectName: "vppDialogList"
            visible: !panel.empty
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: panel.invites.activeInvitations.concat(panel.invites.retiredOrganizations.map(function(o) {
                return { organizationName: o.organizationName, inviteUrl: o.inviteUrl, retired: true } }))
            delegate: Item {
                objectName: modelData.retired ? "vppRetiredItem" : "vppInviteItem"
                required property var modelData
                width: ListView.view.width
                height: 44
                RowLayout {
                    anchors.fill: parent
                    Text { text: modelData.organizationName; Layout.fillWidth: true; elide: Text.ElideRight }
                    Rectangle {
                        visible: !modelData.retired
                        radius: 6
                        color: kiosk.primaryColor
                        implicitWidth: joinText.implicitWidth + 16
                        implicitHeight: joinText.implicitHeight + 8
                        Text { id: joinText; anchors.centerIn: parent; color: kiosk.onPrimaryColor; text: screens.text("Join", "Rejoindre", "Beitreten") }
                    }
                    Text {
                        visible: modelData.retired === true
                        color: "#DA1E28"
                        text: screens.text("Retired", "Désactivée", "Deaktiviert")
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: !modelData.retired
                    cursorShape: Qt.PointingHandCursor
                    onClicked: if (panel.appWindow) panel.appWindow.openUrl(modelData.inviteUrl)
                }
            }
        }
        ColumnLayout {
            objectName: "vppDialogEmpty"
            visible: panel.empty
            Layout.alignment: Qt.AlignCenter
            Layout.preferredWidth: 200
            PortalIcon { asset: "assets/icons/table-of-contents.svg"; size: 48; Accessible.name: "noVppInvitationsIcon"; Layout.alignment: Qt.AlignHCenter }
            Text {
                text: screens.text("No pending invitations", "Aucune invitation", "Keine ausstehenden Einladungen")
                font.weight: Font.DemiBold
                Layout.alignment: Qt.AlignHCenter
            }
            Text {
                text: screens.text("There are currently no pending invites for organizations.",
                                   "Vous n'avez aucune invitation pour le moment.",
                                   "Derzeit sind keine Einladungen für Organisationen ausstehend.")
                Layout.preferredWidth: 200
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
