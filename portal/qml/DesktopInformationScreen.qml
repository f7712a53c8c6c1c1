// The device information screen: a title bar with Back and the verify button, the connection
// banner, and the device, server, organisation and relay cards with the reporting notice and
// the portal's version. Only its Back button closes it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Item {
    id: screen
    objectName: "informationScreen"
    property var infoState: null
    readonly property var appWindow: ApplicationWindow.window
    readonly property color primary: kiosk.primaryColor
    readonly property bool loading: infoState === null || infoState.loading
    readonly property bool hasError: infoState !== null && infoState.hasError

    Component.onCompleted: infoState = screens.informationScreen(screen)
    Component.onDestruction: if (infoState) infoState.dispose()
    // Off the navigator the page's state stops at once; the navigator, which made the page,
    // destroys it.
    StackView.onRemoved: if (infoState) infoState.dispose()

    Connections {
        target: screen.infoState
        function onRedirectToHomeScreen() { if (screen.appWindow) screen.appWindow.redirectToHomeScreen() }
    }

    function close() {
        if (StackView.view)
            StackView.view.pop()
    }

    component HeaderWithIcon: RowLayout {
        property string icon
        property string title
        spacing: 8
        PortalIcon { asset: parent.icon; color: screen.primary }
        Text { text: parent.title; font.bold: true; font.pixelSize: 16; color: "black" }
    }

    component InformationTable: BorderedBox {
        id: table
        property var rows: []
        property string icon
        property string title
        implicitHeight: tableColumn.implicitHeight + 32
        ColumnLayout {
            id: tableColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 4
            HeaderWithIcon { icon: table.icon; title: table.title }
            Repeater {
                model: table.rows
                Rectangle {
                    objectName: "informationRow"
                    required property var modelData
                    readonly property bool shaded: modelData.shaded
                    Layout.fillWidth: true
                    implicitHeight: rowLayout.implicitHeight + 12
                    radius: 4
                    color: modelData.shaded ? "#F2F4F8" : "transparent"
                    RowLayout {
                        id: rowLayout
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        spacing: 8
                        Text {
                            objectName: "rowLabel"
                            Layout.preferredWidth: 180
                            Layout.alignment: Qt.AlignTop
                            text: modelData.label
                            color: "#6F6F6F"
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 55
                            Repeater {
                                model: modelData.values
                                Text {
                                    objectName: "rowValue"
                                    required property var modelData
                                    Layout.fillWidth: true
                                    text: modelData
                                    font.bold: true
                                    elide: Text.ElideRight
                                    horizontalAlignment: rowLayout.parent.modelData.hasSecondary ? Text.AlignRight : Text.AlignLeft
                                }
                            }
                        }
                        ColumnLayout {
                            visible: modelData.hasSecondary
                            Layout.fillWidth: true
                            Layout.preferredWidth: 45
                            Repeater {
                                model: modelData.hasSecondary ? modelData.secondaries : []
                                Text {
                                    objectName: "rowSecondary"
                                    required property var modelData
                                    Layout.fillWidth: true
                                    text: modelData
                                    color: "#6F6F6F"
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    component LinkRowItem: RowLayout {
        id: link
        property string value
        property string type
        property string icon
        visible: value !== ""
        spacing: 8
        PortalIcon { asset: link.icon; size: 20; color: screen.primary }
        OverflowingText {
            Layout.fillWidth: true
            text: link.value
            font.underline: true
            TapHandler { onTapped: screen.appWindow.openUrl(screen.infoState.linkUri(link.type, link.value)) }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        BorderedBox {
            objectName: "informationTitleBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 80
            sides: ["bottom"]
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 16
                Row {
                    objectName: "backButton"
                    spacing: 6
                    PortalIcon { asset: "assets/icons/back.svg"; size: 20; color: "black"; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: screens.text("Back", "Retour", "Zurück")
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: "black"
                    }
                    TapHandler { onTapped: screen.close() }
                }
                Item { Layout.fillWidth: true }
                // A new button (at "Verify Device") each time it reappears.
                Loader {
                    objectName: "desktopHeader"
                    active: !screen.loading && !screen.hasError
                    sourceComponent: VerifyButton {}
                }
            }
        }

        YellowErrorMessage {
            objectName: "infoNoConnectionMessage"
            Layout.fillWidth: true
            visible: (screen.infoState !== null && screen.infoState.noConnectionShown) || !screens.accountMayAct
            text: !screens.accountMayAct ? screens.accountNotice : screen.infoState ? screen.infoState.noConnectionText : ""
        }

        // Centred in the body; the view itself is only as large as its lines.
        Item {
            visible: screen.hasError
            Layout.fillWidth: true
            Layout.fillHeight: true
            FailedToLoadData {
                anchors.centerIn: parent
                daemonLinkDown: screens.daemonLinkDown
                reason: screen.infoState ? screen.infoState.failureText : ""
            }
        }

        Flickable {
            id: informationBody
            objectName: "informationBody"
            visible: !screen.hasError
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentHeight: body.implicitHeight + 32
            ScrollBar.vertical: CustomScrollbar { view: informationBody }

            Spinner {
                objectName: "informationLoading"
                anchors.centerIn: parent
                visible: screen.loading
            }

            ColumnLayout {
                id: body
                visible: !screen.loading
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 16

                // Two equal columns; each row as high as its tallest card.
                GridLayout {
                    objectName: "informationGrid"
                    Layout.fillWidth: true
                    columns: 2
                    columnSpacing: 16
                    rowSpacing: 16
                    InformationTable {
                        objectName: "deviceTable"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1
                        icon: "assets/icons/information.svg"
                        title: screens.text("Device Information", "Informations sur l'appareil", "Geräteinformationen")
                        rows: screen.infoState ? screen.infoState.deviceRows : []
                    }
                    InformationTable {
                        objectName: "serverTable"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1
                        icon: "assets/icons/bare-metal-server.svg"
                        title: screens.text("Server Information", "Serveur", "Server Information")
                        rows: screen.infoState ? screen.infoState.serverRows : []
                    }
                    BorderedBox {
                        id: companyCard
                        objectName: "companyCard"
                        readonly property var company: screen.infoState ? screen.infoState.company : ({ empty: true })
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1
                        implicitHeight: companyColumn.implicitHeight + 32
                        ColumnLayout {
                            id: companyColumn
                            anchors.fill: parent
                            anchors.margins: 16
                            HeaderWithIcon {
                                icon: "assets/icons/enterprise.svg"
                                title: screens.text("Company Information", "Informations de l'organisme", "Firmeninformation")
                            }
                            Text {
                                objectName: "noCompanyInformation"
                                visible: companyCard.company.empty
                                Layout.alignment: Qt.AlignHCenter
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.WordWrap
                                text: companyCard.company.note ? companyCard.company.note
                                      : screens.text("No company information available", "Information indisponible",
                                                     "Keine Firmeninformation verfügbar")
                            }
                            RowLayout {
                                visible: !companyCard.company.empty
                                Layout.fillWidth: true
                                spacing: 16
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    Layout.alignment: Qt.AlignTop
                                    OverflowingText {
                                        objectName: "companyName"
                                        Layout.fillWidth: true
                                        text: companyCard.company.nameLine || ""
                                        font.bold: true
                                        maxLines: 1
                                    }
                                    OverflowingText {
                                        objectName: "companyAddress"
                                        Layout.fillWidth: true
                                        text: companyCard.company.address || ""
                                        maxLines: 6
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    Layout.alignment: Qt.AlignTop
                                    LinkRowItem {
                                        objectName: "companyPhone"
                                        Layout.fillWidth: true
                                        value: companyCard.company.phone || ""
                                        type: "tel"
                                        icon: "assets/icons/phone.svg"
                                    }
                                    LinkRowItem {
                                        objectName: "companyEmail"
                                        Layout.fillWidth: true
                                        value: companyCard.company.email || ""
                                        type: "mail"
                                        icon: "assets/icons/email.svg"
                                    }
                                }
                            }
                        }
                    }
                    BorderedBox {
                        id: draviksCard
                        objectName: "draviksCard"
                        readonly property var relays: screen.infoState ? screen.infoState.relayLines : []
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1
                        implicitHeight: relayColumn.implicitHeight + 32
                        ColumnLayout {
                            id: relayColumn
                            anchors.fill: parent
                            anchors.margins: 16
                            HeaderWithIcon { icon: "assets/icons/rocket.svg"; title: "Draviks" }
                            Text {
                                objectName: "noDraviks"
                                visible: draviksCard.relays.length === 0
                                Layout.alignment: Qt.AlignHCenter
                                text: screens.text("Draviks are not configured for this client",
                                                   "Aucun dravik n'est configuré pour cet appareil",
                                                   "Dravik sind nicht konfiguriert für diesen Klienten")
                            }
                            Repeater {
                                model: draviksCard.relays
                                Text { objectName: "dravikLine"; required property var modelData; text: modelData }
                            }
                        }
                    }
                }

                BorderedBox {
                    objectName: "desktopFooter"
                    Layout.fillWidth: true
                    implicitHeight: footerRow.implicitHeight + 32
                    RowLayout {
                        id: footerRow
                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 16
                        Text {
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            font.weight: Font.Light
                            text: screens.text("This application has the potential to report information to the enrollment server. These settings are controlled by your local administrator.",
                                               "Cette application peuvent transmettre des informations au serveur d'enregistrement. Ces réglages sont contrôlés par votre administrateur.",
                                               "Diese Applikation hat die Möglichkeit, Informationen an den Enrollment-Server zu melden. Diese Einstellungen werden von Ihrem lokalen Administrator gesteuert.")
                        }
                        Row {
                            objectName: "privacyPolicyLink"
                            spacing: 6
                            PortalIcon { asset: "assets/icons/license.svg"; size: 20; color: screen.primary }
                            Text {
                                text: screens.text("Halvex Privacy Policy", "Politique de Halvex sur le respect de la vie privée",
                                                   "Halvex Datenschutzrichtlinie")
                                font.underline: true
                                color: screen.primary
                            }
                            TapHandler { onTapped: screen.appWindow.openUrl(screen.infoState.privacyPolicyUrl) }
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 16
                    Text { objectName: "appVersion"; text: screen.infoState ? screen.infoState.versionLine : ""; color: "#6F6F6F" }
                    Text { objectName: "buildNumber"; text: screen.infoState ? screen.infoState.buildLine : ""; color: "#6F6F6F" }
                    Item { Layout.fillWidth: true }
                    Text {
                        text: "© " + new Date().getFullYear() + " Halvex. "
                              + screens.text("All Rights Reserved.", "Tous droits réservés.", "Alle Rechte vorbehalten.")
                        color: "#6F6F6F"
                    }
                }
            }
        }
    }
}
