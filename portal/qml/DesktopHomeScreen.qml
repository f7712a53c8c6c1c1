// The portal's main screen: the top bar with the entry count and the search, the category
// sidebar and the catalogue grid. Its state coordinates the catalogue fetches, the locked-device
// and reboot dialogs and the user notifications while it is shown.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Item {
    id: home
    objectName: "homeScreen"
    property var homeState: null
    property var rebootDialog: null
    property bool wasInactive: false
    readonly property var appWindow: ApplicationWindow.window
    readonly property color primary: kiosk.primaryColor
    // The window width when the pane sizes were last set: both panes grow and shrink with it.
    property real lastWidth: 0
    onWidthChanged: {
        if (width <= 0)
            return
        if (lastWidth > 0 && width !== lastWidth)
            sidebarPane.SplitView.preferredWidth = sidebarPane.width * width / lastWidth
        lastWidth = width
    }

    // Sidebar sideways scrolling: every category row is as wide as the view plus the list's
    // scroll extent, so that the row highlights span the whole scrolled content.
    property real sidebarExtraWidth: 0
    function updateHorizontalScrollOffset() {
        var widest = 0
        var rows = categoriesList.contentItem.children
        for (var i = 0; i < rows.length; ++i)
            if (rows[i].naturalWidth !== undefined)
                widest = Math.max(widest, rows[i].naturalWidth)
        sidebarExtraWidth = Math.max(0, widest - categoriesList.width)
    }
    // Measured on the narrow layout: the extra width goes first, the rows are measured afterwards.
    function syncHorizontalScrollWidth() {
        sidebarExtraWidth = 0
        Qt.callLater(updateHorizontalScrollOffset)
    }

    Component.onCompleted: homeState = screens.homeScreen(home)
    Component.onDestruction: if (homeState) homeState.dispose()

    // A screen pushed over this one was closed.
    StackView.onDeactivated: wasInactive = true
    StackView.onActivated: {
        if (wasInactive && homeState)
            homeState.didPopNext()
        wasInactive = false
    }

    function pushDetailPage(fileset) {
        if (fileset && appWindow)
            appWindow.pushRoute(detailsComponent, { revisionId: fileset.revisionId })
    }

    Connections {
        target: home.homeState
        function onShowLockedModal(missing) {
            if (!home.appWindow)
                return
            home.appWindow.redirectToHomeScreen()
            if (home.appWindow.getCurrentRoute() === "lockedDeviceModalRoute")
                return
            // A missing-device dialog is opened again at each refresh.
            if (home.appWindow.getCurrentRoute() === "missingDeviceModalRoute")
                home.appWindow.popRoute()
            home.appWindow.pushRoute(lockedComponent, {
                objectName: missing ? "missingDeviceModalRoute" : "lockedDeviceModalRoute", missing: missing })
        }
        function onHideLockedModal() {
            if (!home.appWindow)
                return
            while (["lockedDeviceModalRoute", "missingDeviceModalRoute"].indexOf(home.appWindow.getCurrentRoute()) >= 0)
                home.appWindow.popRoute()
        }
        function onOpenRebootModal() {
            home.rebootDialog = rebootComponent.createObject(home.appWindow ? home.appWindow.contentItem : home)
            home.rebootDialog.closeRequested.connect(function() { home.homeState.closeRebootModal() })
            home.rebootDialog.open()
        }
        function onPopRebootModal() {
            if (home.rebootDialog) {
                home.rebootDialog.close()
                home.rebootDialog.destroy()
                home.rebootDialog = null
            }
        }
        function onReportStatus(fileset) {
            if (home.appWindow)
                home.appWindow.reportFilesetStatus(fileset)
        }
        function onNotificationDialogRequested(message, transparentBarrier, ticket) {
            if (!home.appWindow) {
                home.homeState.notificationDialogClosed(ticket)
                return
            }
            home.appWindow.showNotificationDialog(message, transparentBarrier,
                                                  function() { home.homeState.notificationDialogClosed(ticket) })
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "desktopTopBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            spacing: 8
            // The branding logo, 42 high and at most 231 wide, in a 231-wide slot.
            Item {
                objectName: "logoSlot"
                Layout.preferredWidth: 231
                Layout.preferredHeight: 42
                Image {
                    objectName: "logoImage"
                    visible: kiosk.logoKind === "image"
                    anchors.verticalCenter: parent.verticalCenter
                    height: 42
                    width: Math.min(231, implicitWidth)
                    sourceSize.height: 42
                    fillMode: Image.PreserveAspectFit
                    horizontalAlignment: Image.AlignLeft
                    smooth: true
                    cache: false
                    source: visible ? "image://logo/" + kiosk.logoRevision : ""
                }
                Text {
                    objectName: "logoAsset"
                    visible: kiosk.logoKind === "asset"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    elide: Text.ElideRight
                    text: "Halvex"
                    color: home.primary
                    font.pixelSize: 28
                    font.bold: true
                }
                ShimmerWrapper {
                    objectName: "logoPlaceholder"
                    visible: kiosk.logoKind === "placeholder"
                    width: 137
                    height: 42
                    Rectangle { anchors.fill: parent; radius: 8; color: "white" }
                }
            }
            Text {
                text: screens.text("Items:", "Éléments :", "Elemente:")
                color: "#1F1F1F"
            }
            Text {
                objectName: "itemCount"
                text: home.homeState ? home.homeState.countText : "-"
                font.bold: true
                color: home.primary
            }
            // The search and filter controls, right-aligned in the remaining width.
            Item { Layout.fillWidth: true }
            SearchField {
                Layout.preferredWidth: 167
                homeState: home.homeState
            }
            FilterDropDown {
                objectName: "typeFilter"
                Layout.preferredWidth: 167
                model: home.homeState ? home.homeState.typeOptions : []
                currentIndex: home.homeState ? home.homeState.typeIndex : 0
                onActivated: function(index) { home.homeState.setTypeFilter(model[index].value) }
            }
            // Its choice is its own and starts at "All Statuses" whenever it is made.
            FilterDropDown {
                objectName: "statusFilter"
                Layout.preferredWidth: 167
                model: home.homeState ? home.homeState.statusOptions : []
                onActivated: function(index) { home.homeState.setStatusFilter(model[index].value) }
            }
            Item {
                objectName: "vppUserDialogButton"
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                BorderedBox { anchors.fill: parent }
                PortalIcon {
                    anchors.centerIn: parent
                    asset: "assets/icons/events--alt.svg"
                    Accessible.name: "openVppUserDialog"
                }
                Rectangle {
                    objectName: "vppInvitationDot"
                    visible: screens.vppInvites.hasActiveInvitations
                    width: 8; height: 8; radius: 4
                    color: "#DA1E28"
                    anchors.top: parent.top
                    anchors.right: parent.right
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        var panel = vppDialogComponent.createObject(home.appWindow ? home.appWindow.contentItem : home,
                                                                    { appWindow: home.appWindow })
                        panel.open()
                    }
                }
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: "#E2DDDD" }

        SplitView {
            id: split
            Layout.fillWidth: true
            Layout.fillHeight: true
            orientation: Qt.Horizontal
            handle: Rectangle {
                implicitWidth: 2
                color: SplitHandle.pressed ? home.primary : "#E2DDDD"
            }

            ColumnLayout {
                id: sidebarPane
                objectName: "desktopHomeSidebar"
                SplitView.preferredWidth: 256
                SplitView.minimumWidth: 256
                spacing: 0
                Item {
                    visible: home.homeState !== null && home.homeState.loading
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Spinner { anchors.centerIn: parent }
                }
                ListView {
                    id: categoriesList
                    objectName: "categoriesList"
                    visible: !(home.homeState && home.homeState.loading)
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: home.homeState ? home.homeState.categoryRows : []
                    contentWidth: width + home.sidebarExtraWidth
                    flickableDirection: Flickable.AutoFlickIfNeeded
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: CustomScrollbar { view: categoriesList }
                    ScrollBar.horizontal: CustomScrollbar { objectName: "categoriesHorizontalScrollbar"; view: categoriesList }
                    // Dragging the divider or opening a category changes what must be scrolled.
                    onWidthChanged: home.syncHorizontalScrollWidth()
                    onCountChanged: home.syncHorizontalScrollWidth()
                    onModelChanged: home.syncHorizontalScrollWidth()
                    delegate: Rectangle {
                        objectName: "categoryRow"
                        required property var modelData
                        // The width the row's content needs without cutting the name.
                        readonly property real naturalWidth: modelData.depth * 24 + 8 + 16 + 8 + rowLabel.implicitWidth + 24
                        onNaturalWidthChanged: home.syncHorizontalScrollWidth()
                        width: ListView.view.width + home.sidebarExtraWidth
                        height: 40
                        color: modelData.selected ? Qt.rgba(home.primary.r, home.primary.g, home.primary.b, 0.25)
                             : rowMouse.containsMouse ? Qt.rgba(home.primary.r, home.primary.g, home.primary.b, 0.1)
                             : "transparent"
                        MouseArea {
                            id: rowMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: home.homeState.selectCategory(modelData.id)
                            onDoubleClicked: if (modelData.hasChildren) home.homeState.toggleCategory(modelData.id)
                        }
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: modelData.depth * 24 + 8
                            anchors.rightMargin: 24
                            spacing: 8
                            PortalIcon {
                                objectName: "categoryCaret"
                                visible: modelData.hasChildren
                                size: 16
                                asset: modelData.expanded ? "assets/icons/caret--down.svg" : "assets/icons/caret--right.svg"
                                MouseArea { anchors.fill: parent; onClicked: home.homeState.toggleCategory(modelData.id) }
                            }
                            Item { visible: !modelData.hasChildren; Layout.preferredWidth: 16 }
                            CategoryLabel {
                                id: rowLabel
                                category: modelData
                                Layout.fillWidth: true
                            }
                        }
                    }
                }
                Rectangle {
                    objectName: "restartRequiredEntry"
                    visible: home.homeState !== null && home.homeState.rebootWanted
                    Layout.fillWidth: true
                    Layout.preferredHeight: 48
                    color: rebootMouse.pressed ? Qt.rgba(home.primary.r, home.primary.g, home.primary.b, 0.12)
                         : rebootMouse.containsMouse ? Qt.rgba(home.primary.r, home.primary.g, home.primary.b, 0.04)
                         : "transparent"
                    Rectangle { width: parent.width; height: 1; color: "#E2DDDD" }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        PortalIcon { asset: "assets/icons/reboot--hard.svg"; color: home.primary }
                        Text { text: screens.text("Restart required", "Redémarrer", "Neu starten"); Layout.fillWidth: true }
                    }
                    MouseArea { id: rebootMouse; anchors.fill: parent; hoverEnabled: true; onClicked: home.homeState.showRebootModal() }
                }
                Rectangle {
                    objectName: "deviceInfoEntry"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 48
                    color: infoMouse.pressed ? Qt.rgba(home.primary.r, home.primary.g, home.primary.b, 0.12)
                         : infoMouse.containsMouse ? Qt.rgba(home.primary.r, home.primary.g, home.primary.b, 0.04)
                         : "transparent"
                    Rectangle { width: parent.width; height: 1; color: "#E2DDDD" }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        PortalIcon { asset: "assets/icons/information.svg"; color: home.primary; Accessible.name: "information-button" }
                        Text { text: screens.text("Device Info", "Informations", "Gerät Info"); Layout.fillWidth: true }
                    }
                    MouseArea {
                        id: infoMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: if (home.appWindow) home.appWindow.pushRoute(informationComponent)
                    }
                }
            }

            ColumnLayout {
                objectName: "filesetListPane"
                SplitView.fillWidth: true
                SplitView.minimumWidth: home.width / 2
                spacing: 8
                YellowErrorMessage {
                    objectName: "homeNoConnectionMessage"
                    Layout.fillWidth: true
                    visible: (home.homeState !== null && home.homeState.noConnectionShown) || !screens.accountMayAct
                    text: !screens.accountMayAct ? screens.accountNotice : home.homeState ? home.homeState.noConnectionText : ""
                }
                FailedToLoadData {
                    visible: home.homeState !== null && home.homeState.hasError
                    Layout.alignment: Qt.AlignCenter
                }
                // Fills the pane so the notice above stays at the top.
                Item {
                    visible: home.homeState !== null && home.homeState.loading && !home.homeState.hasError
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Spinner {
                        objectName: "filesetsLoading"
                        anchors.centerIn: parent
                    }
                }
                Flickable {
                    id: listFlick
                    objectName: "filesetsList"
                    visible: home.homeState !== null && !home.homeState.loading && !home.homeState.hasError
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    contentHeight: grid.height
                    ScrollBar.vertical: CustomScrollbar { objectName: "filesetsScrollbar"; view: listFlick }
                    readonly property int columns: width < 768 ? 1 : width < 1024 ? 2 : width < 1664 ? 3 : 4
                    readonly property real gridWidth: (columns === 4 ? Math.min(width, 1668) : width) - 24
                    Grid {
                        id: grid
                        objectName: "filesetsGrid"
                        columns: listFlick.columns
                        columnSpacing: 16
                        rowSpacing: 16
                        Repeater {
                            model: home.homeState ? home.homeState.entries : []
                            FilesetItem {
                                required property var modelData
                                fileset: modelData
                                width: (listFlick.gridWidth - (listFlick.columns - 1) * 16) / listFlick.columns
                                onOpen: function(f) { home.pushDetailPage(f) }
                            }
                        }
                    }
                    ColumnLayout {
                        objectName: "noSearchResults"
                        visible: home.homeState !== null && home.homeState.entries.length === 0
                        width: listFlick.width
                        y: Math.max(0, (home.height - 250) / 2 - 60)
                        PortalIcon { asset: "assets/icons/search--locate.svg"; size: 48; color: "#6F6F6F"; Layout.alignment: Qt.AlignHCenter }
                        Text {
                            text: screens.text("No search results found", "Aucun résultat trouvé",
                                               "Es konnten keine Ergebnisse gefunden werden")
                            font.bold: true
                            Layout.alignment: Qt.AlignHCenter
                        }
                        Text {
                            text: screens.text("There are no items that match your search",
                                               "Il n'y a pas d'éléments correspondant à votre recherche",
                                               "Es konnten keine Einträge zu Ihrer Suche gefunden werden")
                            Layout.alignment: Qt.AlignHCenter
                        }
                    }
                }
            }
        }
    }

    Component {
        id: detailsComponent
        DesktopFilesetDetailsScreen {}
    }
    Component {
        id: lockedComponent
        Item {
            property bool missing: false
            DesktopLockedDeviceModalContent {
                anchors.centerIn: parent
                missing: parent.missing
            }
        }
    }
    Component {
        id: informationComponent
        DesktopInformationScreen {}
    }
    Component {
        id: vppDialogComponent
        DesktopVppUserDialog {}
    }
    Component {
        id: rebootComponent
        DesktopRebootModal {}
    }
}
