// "Verify Device": asks the daemon for a verification run, once per button; a failure lets
// the user press again.
import QtQuick
import QtQuick.Controls

Button {
    id: button
    objectName: "verifyButton"
    property var verifyState: null
    readonly property var appWindow: ApplicationWindow.window
    implicitWidth: Math.max(188, implicitContentWidth + leftPadding + rightPadding)
    text: verifyState ? verifyState.text : ""
    enabled: verifyState !== null && verifyState.enabled && screens.actionsAvailable

    Component.onCompleted: verifyState = screens.verifyButton(button)

    Connections {
        target: button.verifyState
        function onSnackBar(text, type) { if (button.appWindow) button.appWindow.showSnackBar(text, type) }
        function onRedirectToHomeScreen() { if (button.appWindow) button.appWindow.redirectToHomeScreen() }
    }

    onClicked: appWindow.checkConnection(function() { button.verifyState._onVerifyButtonPressed() })
}
