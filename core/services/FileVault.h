#pragma once
// The FileVault tool's answers about disk encryption, and the authenticated restart. Each call
// runs the tool once and blocks for up to 30 s; ok (when given) tells whether the tool could be
// asked. Any thread. A recovery key arrives as a property-list text and only ever reaches the
// tool's standard input: never a command line, a log line or a file.

#include <QString>

namespace HX {

// Tests only: while set (and the unit-test flag is up) every run fails without starting.
extern bool g_fdeSetupFakeError;

bool fdeIsEnabled(bool* ok = nullptr);
bool fdeIsActive(bool* ok = nullptr);
bool fdeHasPersonalRecoveryKey(bool* ok = nullptr);
bool fdeHasInstitutionalRecoveryKey();
// Whether an authenticated restart is possible; false at once on an APFS volume.
bool fdeSupportAuthRestart(bool* ok = nullptr);
bool fdeIsAPFS(bool* ok = nullptr);
bool fdeValidatePersonalRecoverKey(const QString& inputPlist, bool* ok = nullptr);
// True only when the tool took the restart: it finished and exited with 0.
bool fdeAuthRestart(const QString& inputPlist);

} // namespace HX
