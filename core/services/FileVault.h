#pragma once
// The FileVault tool's answers about disk encryption. Each call runs the tool once and
// blocks for up to 30 s; ok (when given) tells whether the tool could be asked. Any thread.

namespace HX {

bool fdeIsEnabled(bool* ok = nullptr);
// Whether an authenticated restart is possible; false at once on an APFS volume.
bool fdeSupportAuthRestart(bool* ok = nullptr);
bool fdeIsAPFS(bool* ok = nullptr);

} // namespace HX
