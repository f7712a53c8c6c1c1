#pragma once
// Whether root may run a program file: only when no other account can write or replace it.
// That holds when the file and every folder above it are owned by root (or by this process's
// own account) and writable by no one else; a folder that others may write (a sticky "/tmp")
// still cannot lose or swap an entry that a trusted account owns. Because nothing but a trusted
// account can then change the file or its path, the answer stays true up to and through the
// start of the program: there is no gap between the check and the run. Both the path as given
// and the path its links lead to are checked.

#include <QString>

#include <optional>

namespace HX {

// Why the file at path must not be run, as a short text for a log line; nothing when it may.
std::optional<QString> untrustedExecutableReason(const QString& path);

} // namespace HX
