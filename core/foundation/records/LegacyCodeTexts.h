#pragma once
// English names of the codes carried by the legacy records (not translated).

#include <QString>
#include <QtGlobal>

// 0 "Self Healing", 1 "Download If Missing", 2 "Ignore At Verify (Left Behind)", else "?".
QString VerificationSettingsToString(quint32 setting);
// 16 and 32 have names; any other value gives the empty text.
QString OverwriteSettingsToString(quint32 setting);
// 0 to 3 have names; any other value gives "?".
QString HXItemPermissionToString(quint64 permission);
// The server's object-type codes 13 to 51; any other value gives "?".
QString HXObjectTypeToString(quint32 type);
