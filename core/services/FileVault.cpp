/*
 * Puts questions about disk encryption to the fdesetup tool and finds the answers in the text it
 * prints. Each question goes through fdesetupRun, which starts the tool and records whether it
 * ended and with which exit code. fdesetup cuts that down to the text and the ok flag, and
 * saysTrue cuts the text down to yes or no. A false answer can therefore mean "no" or "could not
 * ask", and ok is what separates the two.
 */
#include "core/services/FileVault.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/platform/SystemTools.h"

#include <QList>
#include <QString>

namespace HX {

bool g_fdeSetupFakeError = false;

namespace {


// The defaults describe a run that never started, so the early returns of fdesetupRun hand them
// back untouched.
struct Run {
    QString output;
    bool worked = false;
    int exitCode = -1;
};

// With emptyOnFailure false, the text of a run that did not work is still handed on, but worked
// stays false.
Run fdesetupRun(const QList<QString>& arguments, const QString& input, bool emptyOnFailure)
{
    Run run;
    if (isUnitTesting() && g_fdeSetupFakeError)
        return run;
    // Without FileVault every question fails quietly; the platform said so once, at start.
    if (!systemTools().available(SystemTool::FileVault))
        return run;
    ProcessRequest request = ProcessRequest::command(QString(), arguments, 30000);
    if (!input.isEmpty())
        request.standardInput = input.toUtf8();
    const ProcessResult result = systemTools().run(SystemTool::FileVault, request);
    const QByteArray& output = result.standardOutput;
    run.worked = result.ended();
    // An unfinished run gets -1, so it cannot be mistaken for the 0 that fdeAuthRestart takes as
    // success.
    run.exitCode = result.finished() ? result.exitCode : -1;
    // Encrypting can keep the extended status busy past the wait; what it said so far counts.
    if (!run.worked && arguments == QList<QString>{QStringLiteral("status"), QStringLiteral("-extended")}
        && output.contains("Encryption in progress"))
        run.worked = true;
    if (!run.worked) {
        // Logs the arguments but not the input, which may hold a recovery key.
        LOG_FATAL("[%1] Failed to read output from fdesetup with params: %2", "fdesetup",
                  QStringList(arguments).join(QStringLiteral(", ")));
        if (emptyOnFailure)
            return run;
    }
    run.output = QString::fromUtf8(output);
    return run;
}

QString fdesetup(const QList<QString>& arguments, bool* ok, bool emptyOnFailure, const QString& input = QString())
{
    const Run run = fdesetupRun(arguments, input, emptyOnFailure);
    if (ok != nullptr)
        *ok = run.worked;
    return run.output;
}

// Finds "true" anywhere in the text, so a trailing newline does not matter. A failed run leaves
// empty text and so answers false.
bool saysTrue(const QString& argument, bool* ok, const QString& input = QString())
{
    return fdesetup({argument}, ok, true, input).contains(QLatin1String("true"));
}

} // namespace

bool fdeIsEnabled(bool* ok)
{
    return fdesetup({QStringLiteral("status")}, ok, true).contains(QLatin1String("FileVault is On."));
}

bool fdeIsActive(bool* ok)
{
    return saysTrue(QStringLiteral("isactive"), ok);
}

bool fdeHasPersonalRecoveryKey(bool* ok)
{
    return saysTrue(QStringLiteral("haspersonalrecoverykey"), ok);
}

bool fdeHasInstitutionalRecoveryKey()
{
    return saysTrue(QStringLiteral("hasinstitutionalrecoverykey"), nullptr);
}

bool fdeIsAPFS(bool* ok)
{
    // Partial text counts here: if the volume line was printed before the run failed, the answer
    // is true while ok is false.
    return fdesetup({QStringLiteral("status"), QStringLiteral("-extended")}, ok, false)
        .contains(QLatin1String("Volume is APFS."));
}

bool fdeSupportAuthRestart(bool* ok)
{
    // On an APFS volume ok comes from this status run; otherwise the second run overwrites it.
    if (fdeIsAPFS(ok))
        return false;
    return saysTrue(QStringLiteral("supportsauthrestart"), ok);
}

bool fdeValidatePersonalRecoverKey(const QString& inputPlist, bool* ok)
{
    // saysTrue passes a single argument and this question needs two, so the search is written out
    // here.
    return fdesetup({QStringLiteral("validaterecovery"), QStringLiteral("-inputplist")}, ok, true, inputPlist)
        .contains(QLatin1String("true"));
}

bool fdeAuthRestart(const QString& inputPlist)
{
    LOG_INFO("[%1] Perform authenticated restart.", "fdeAuthRestart");
    const Run run = fdesetupRun({QStringLiteral("authrestart"), QStringLiteral("-inputplist")}, inputPlist, true);
    // A tool that ran but refused the key (a wrong key, no FileVault) must not pass for a restart.
    if (run.worked && run.exitCode != 0)
        LOG_FATAL("[%1] fdesetup refused the authenticated restart, exit code %2", "fdeAuthRestart", run.exitCode);
    return run.worked && run.exitCode == 0;
}

} // namespace HX
