#pragma once
// The applications the administrator keeps out of the running-applications list: the key
// "ignoredApplications" of the general section of the portal's settings file, a comma-separated
// list of bundle identifiers, each optionally in double quotes.

#include <QString>
#include <QStringList>

namespace IgnoredApplications {

inline const QString kSettingsPath = QStringLiteral("/usr/local/etc/hxkiosk_settings.ini");

// Empty when the file cannot be read or has no such key.
QStringList readIgnoredApplications(const QString& path);
// A double quote toggles quoting and is dropped; a comma outside quotes ends an item; items are
// trimmed and empty ones dropped.
QStringList _splitList(const QString& value);

} // namespace IgnoredApplications
