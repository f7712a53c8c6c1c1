#pragma once
// The main window's options from the display size and the branding: 1280 x 682 on displays at
// least that large, else the display, but never below 1024 x 600.

#include "portal/src/themes/UiSettingsModel.h"

#include <QSize>
#include <QString>

#include <optional>

struct WindowOptions {
    QSize size;
    bool center = true;
    QSize minimumSize{1024, 600};
    bool skipTaskbar = true;
    QString title;

    bool operator==(const WindowOptions&) const = default;
};

// A display size that cannot be determined is logged and taken as 1024 x 600.
WindowOptions getDefaultWindowOptions(const std::optional<QSize>& deviceSize, const UiSettingsModel& uiSettings);
