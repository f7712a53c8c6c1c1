// The application shell: the navigator whose first route is the home screen (each screen shows
// the connection notice itself).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ApplicationWindow {
    id: root
    objectName: "kioskWindow"
    title: kiosk.appName
    width: kiosk.windowWidth
    height: kiosk.windowHeight
    minimumWidth: 1024
    minimumHeight: 600
    visible: false
    color: "#FAFAFA"

    // Runs the action only while both links are up; otherwise the connection error dialog.
    function checkConnection(action) {
        if (kiosk.fullyConnected) {
            if (typeof action === "function")
                action()
            return true
        }
        var dialog = connectionErrorComponent.createObject(root.contentItem)
        dialog.open()
        return false
    }

    // type: "success" or "error".
    function showSnackBar(text, type) {
        snackBar.show(text, type)
    }

    // Opens a link in the application registered for its scheme; a failure shows an error strip.
    function openUrl(url) {
        kiosk.openUrl(url)
    }

    Connections {
        target: kiosk
        function onSnackBarRequested(text, type) {
            root.showSnackBar(text, type)
        }
    }

    // A failure told over the last connection to the daemon is over once that connection is.
    Connections {
        target: screens
        function onDaemonLinkChanged() {
            snackBar.dropErrors()
        }
    }

    // Tells the outcome of the fileset's last request once (strip or dialog).
    function reportFilesetStatus(fileset) {
        statusReporter.report(fileset)
    }

    // One user notification's dialog ({title, body, author, url, urlLabel}); closed() runs once
    // it is closed.
    function showNotificationDialog(message, transparentBarrier, closed) {
        var properties = { transparentBarrier: transparentBarrier, appWindow: root }
        for (var key in message)
            properties[key] = message[key]
        var dialog = notificationComponent.createObject(root.contentItem, properties)
        if (typeof closed === "function")
            dialog.closed.connect(closed)
        dialog.open()
        return dialog
    }

    // Every screen but the home screen is pushed here, as a component the navigator makes and
    // destroys itself: the page has one owner, never the garbage collector beside it.
    function pushRoute(page, properties) {
        navigator.push(page, properties || {})
    }

    function popRoute() {
        if (navigator.depth > 1)
            navigator.pop(undefined, StackView.Immediate)
    }

    // The name of the top route; empty for an unnamed one.
    function getCurrentRoute() {
        return navigator.currentItem ? navigator.currentItem.objectName : ""
    }

    // This portal always takes the desktop layout.
    function getIsPhone() {
        return false
    }

    // Back to the home screen (or to the locked-device dialog when it is open).
    function redirectToHomeScreen() {
        while (navigator.depth > 1 && navigator.currentItem.objectName !== "lockedDeviceModalRoute")
            navigator.pop(undefined, StackView.Immediate)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        StackView {
            id: navigator
            objectName: "navigator"
            Layout.fillWidth: true
            Layout.fillHeight: true
            initialItem: DesktopHomeScreen {}
        }
    }

    SnackBar {
        id: snackBar
    }

    FilesetStatusReporter {
        id: statusReporter
        host: root.contentItem
        window: root
    }

    Component {
        id: notificationComponent
        NotificationDialog {}
    }

    Component {
        id: connectionErrorComponent
        ConnectionErrorModal {}
    }
}
