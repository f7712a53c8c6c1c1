// Shown in place of a screen's content when fetching its data failed. The server lines are
// left out when it is the portal's own link to the daemon that is down.
import QtQuick
import QtQuick.Layouts

ColumnLayout {
    property bool daemonLinkDown: false
    // What is wrong, when the screen knows; it replaces the general lines.
    property string reason: ""
    spacing: 8
    WarningIcon { Layout.alignment: Qt.AlignHCenter; size: 48; color: "#D9072B" }
    Text {
        objectName: "failedToLoadTitle"
        Layout.alignment: Qt.AlignHCenter
        text: kiosk.tr3("Failed to load data", "Daten konnten nicht abgerufen werden", "Impossible de charger les données")
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: "black"
    }
    Text {
        objectName: "failedToLoadReason"
        visible: !parent.daemonLinkDown && parent.reason !== ""
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 560
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: parent.reason
    }
    Text {
        objectName: "failedToLoadLines"
        visible: !parent.daemonLinkDown && parent.reason === ""
        Layout.alignment: Qt.AlignHCenter
        horizontalAlignment: Text.AlignHCenter
        text: kiosk.tr3("Connection to the server failed.", "Die Verbindung zum Server ist fehlgeschlagen.",
                        "Impossible de se connecter au serveur.") + "\n"
              + kiosk.tr3("Please check your internet connection or contact your admin.",
                          "Bitte überprüfen Sie Ihre Internetverbindung oder kontaktieren Sie Ihren Administrator.",
                          "Veuillez vérifier votre connexion ou contacter votre administrateur.")
    }
}
