#include "core/services/FileVault.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessLauncher.h"

#include <QList>
#include <QString>

namespace HX {
namespace {

// By absolute path: a program found through the search path could be anyone's.
const QString kTool = QStringLiteral("/usr/bin/fdesetup");

QString fdesetup(const QList<QString>& arguments, bool* ok, bool emptyOnFailure)
{
    const ProcessResult result = runProcess(ProcessRequest::command(kTool, arguments, 30000));
    const QByteArray& output = result.standardOutput;
    bool worked = result.ended();
    // Encrypting can keep the extended status busy past the wait; what it said so far counts.
    if (!worked && arguments == QList<QString>{QStringLiteral("status"), QStringLiteral("-extended")}
        && output.contains("Encryption in progress"))
        worked = true;
    if (ok != nullptr)
        *ok = worked;
    if (!worked) {
        LOG_FATAL("[%1] Failed to read output from fdesetup with params: %2", "fdesetup", arguments);
        if (emptyOnFailure)
            return QString();
    }
    return QString::fromUtf8(output);
}

} // namespace

bool fdeIsEnabled(bool* ok)
{
    return fdesetup({QStringLiteral("status")}, ok, true).contains(QLatin1String("FileVault is On."));
}

bool fdeIsAPFS(bool* ok)
{
    return fdesetup({QStringLiteral("status"), QStringLiteral("-extended")}, ok, false)
        .contains(QLatin1String("Volume is APFS."));
}

bool fdeSupportAuthRestart(bool* ok)
{
    if (fdeIsAPFS(ok))
        return false;
    return fdesetup({QStringLiteral("supportsauthrestart")}, ok, true).contains(QLatin1String("true"));
}

} // namespace HX
