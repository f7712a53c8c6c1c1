// The fileset details screen: a title bar with Back and the actions, the not-connected message,
// and the page of the fileset, fetched from the daemon after the first frame and again at every
// change of its fileset list. Only its Back button closes it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Item {
    id: screen
    objectName: "detailsScreen"
    property var revisionId: 0
    readonly property var details: detailsState ? detailsState.details : null
    property var detailsState: null
    readonly property var appWindow: ApplicationWindow.window

    Component.onCompleted: detailsState = screens.detailsScreen(revisionId, screen)
    Component.onDestruction: if (detailsState) detailsState.dispose()
    // Off the navigator the page's state stops at once; the navigator, which made the page,
    // destroys it.
    StackView.onRemoved: if (detailsState) detailsState.dispose()

    Connections {
        target: screen.detailsState
        // A screen on its way out (no longer in a window) tells nothing.
        function onRedirectToHomeScreen() { if (screen.appWindow) screen.appWindow.redirectToHomeScreen() }
        function onReportStatus(view) { if (screen.appWindow) screen.appWindow.reportFilesetStatus(view) }
        function onChanged() { if (screen.details) titleActions.redraw() }
    }

    function close() {
        if (StackView.view)
            StackView.view.pop()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        BorderedBox {
            objectName: "detailsTitleBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 80
            sides: ["bottom"]
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 16
                spacing: 12
                Item {
                    Layout.preferredWidth: 120
                    Layout.fillHeight: true
                    Row {
                        objectName: "backButton"
                        anchors.verticalCenter: parent.verticalCenter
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
                }
                Item { Layout.fillWidth: true }
                FilesetActions {
                    id: titleActions
                    objectName: "detailsActions"
                    visible: screen.details !== null && !screen.detailsState.isLoading
                    fileset: screen.details
                    withIcon: true
                    withMoreOptions: false
                }
                FilesetAction {
                    objectName: "reinstallButton"
                    visible: screen.details !== null && !screen.detailsState.isLoading && screen.details.showsReinstall
                    label: screens.text("Reinstall", "Réinstaller", "Neuinstallation")
                    iconAsset: "assets/icons/reset.svg"
                    look: "surface"
                    pressable: screens.actionsAvailable
                    onPressed: screens.reinstallFileset(screen.details.revisionId)
                }
                FilesetAction {
                    objectName: "appStoreButton"
                    visible: screen.details !== null && !screen.detailsState.isLoading && screen.details.showsAppStore
                    label: screens.text("Go to App Store", "Voir sur l'App Store", "Gehen Sie zum App Store")
                    iconAsset: "assets/icons/reset2.svg"
                    look: "surface"
                    fixedWidth: 175
                    pressable: screens.actionsAvailable
                    onPressed: screen.appWindow.openUrl(screen.details.itunesStoreUrl)
                }
            }
        }

        YellowErrorMessage {
            objectName: "detailsNoConnectionMessage"
            Layout.fillWidth: true
            Layout.margins: 16
            visible: (screen.detailsState !== null && screen.detailsState.noConnectionShown) || !screens.accountMayAct
            text: !screens.accountMayAct ? screens.accountNotice : screen.detailsState ? screen.detailsState.noConnectionText : ""
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Spinner {
                objectName: "detailsSpinner"
                anchors.centerIn: parent
                visible: screen.detailsState !== null && screen.detailsState.isLoading
            }
            FailedToLoadData {
                objectName: "detailsFailedToLoad"
                anchors.centerIn: parent
                visible: screen.detailsState !== null && !screen.detailsState.isLoading && screen.detailsState.hasError
                daemonLinkDown: screens.daemonLinkDown
            }
            Loader {
                anchors.fill: parent
                active: screen.details !== null && !screen.detailsState.isLoading && !screen.detailsState.hasError
                sourceComponent: FilesetDetails { details: screen.details }
            }
        }
    }
}
