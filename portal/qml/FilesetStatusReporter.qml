// Tells the user the outcome of a fileset's last request once: a strip for plain successes and
// failures, a dialog for App Store licence problems and failures that need explaining. Stacked
// outcome dialogs keep the backdrop of the first.
import QtQuick
import QtQuick.Controls

QtObject {
    id: reporter
    property Item host: null
    property var window: null
    property Component failedComponent: Component { InstallationFailedModal {} }
    property Component vppComponent: Component { VppLicenseNeededModal {} }

    function report(fileset) {
        var outcome = screens.reportFilesetStatus(fileset)
        if (outcome.kind === "success" || outcome.kind === "error" || outcome.kind === "refused") {
            reporter.window.showSnackBar(outcome.text, outcome.kind)
            return
        }
        var component = outcome.kind === "installationFailed" ? failedComponent
                      : outcome.kind === "vppLicenseNeeded" ? vppComponent : null
        if (!component)
            return
        var transparent = screens.openStatusDialogCount > 0
        screens.statusDialogOpened()
        var dialog = component.createObject(host, { fileset: fileset, outcome: outcome, transparentBarrier: transparent })
        dialog.closed.connect(function() { screens.statusDialogClosed() })
        dialog.open()
    }
}
