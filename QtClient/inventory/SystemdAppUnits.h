#pragma once
// The application id a Linux desktop gives the systemd unit of a running application
// ("app-<launcher>-<id>-<instance>.scope", "app-<id>.service", "app-<id>@<instance>.service"),
// with systemd's "\xNN" escapes undone. Free of state.

#include <QString>
#include <QStringView>

namespace SystemdAppUnits {

// The application id, or a null string for a name that is no application unit.
QString desktopIdFromUnitName(const QString& unitName);
// Every "\xNN" with a non-zero hexadecimal value becomes that character; anything else stays.
QString unescapeUnitName(QStringView text);

} // namespace SystemdAppUnits
