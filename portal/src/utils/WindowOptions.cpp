/*
 * Picks the main window's size from the display, falling back to a logged default, and takes its
 * title from the branding.
 */
#include "portal/src/utils/WindowOptions.h"

#include "portal/src/utils/PrefixLogger.h"

WindowOptions getDefaultWindowOptions(const std::optional<QSize>& deviceSize, const UiSettingsModel& uiSettings)
{
    QSize device(1024, 600);
    if (deviceSize && deviceSize->isValid() && !deviceSize->isEmpty()) {
        device = *deviceSize;
    } else {
        getPrefixLogger(QStringLiteral("[main]"))
            ->e(QStringLiteral("Could not determine screen size, defaulting to 1024.0x600.0: no display size"));
    }
    QSize size = device.width() >= 1280 && device.height() >= 682 ? QSize(1280, 682) : device;
    // Both sides are replaced together: a 1366 x 500 display gives 1024 x 600, not 1366 x 600.
    if (size.width() < 1024 || size.height() < 600)
        size = QSize(1024, 600);
    WindowOptions options;
    options.size = size;
    options.title = uiSettings.applicationName;
    return options;
}
