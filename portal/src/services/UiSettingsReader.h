#pragma once
// The branding files the daemon writes from the portal-branding policy: "settings.json" and
// the logo "logo_image" in the "custom" folder of the runner's bundle (beside "MacOS" in
// "Contents"), read once per run.

#include "portal/src/themes/UiSettingsModel.h"

#include <QString>

#include <optional>

namespace UiSettingsReader {

// The settings of the file; none (with a warning) when it cannot be read or parsed.
std::optional<UiSettingsModel> getUiSettingsFromFile();
QString getLogoFilePath();
// "custom" inside the folder that holds the executable's folder.
QString _getCustomDirectoryPath();

// The folder of the running executable; tests put a bundle of their own in its place.
void setExecutableDirectoryForTest(const QString& path);

} // namespace UiSettingsReader
