#pragma once
// The status password lives beside the configuration file, in a file of its own that only the
// daemon's account may read (0600): the configuration file stays readable by every account,
// since the portal reads it, and the password is the one credential of the status socket. The
// file is a property list with the one key "hxPassword", in the configuration's own stored form.
// Called by the one thread that writes the configuration at a time.

#include <QString>

#include <optional>

#include <sys/stat.h>

namespace HX::StatusPasswordFile {

// The rule for a file the daemon takes as its own: a plain file of this account's that no other
// account may write (nor, unless othersMayRead, read). Why the file is not one; empty when it is.
QString notOwnFile(const struct stat& info, bool othersMayRead);

// Opens path for reading as such a file, never through a link: the descriptor, or -1 and why
// (left empty when there is no file).
int openOwnFile(const QString& path, bool othersMayRead, QString* why);

// "<folder>/<name>_status_password.plist" beside the settings file "<folder>/<name>.<ext>".
QString pathFor(const QString& settingsFile);

// The clear password held there; nothing when there is no such file or it cannot be trusted
// (not a plain file of this account's alone, or a link): that is logged, and the next write
// replaces it.
std::optional<QString> read(const QString& path);

// Keeps the clear password there, crash-safe and 0600; a file of another kind or owner in its
// place is removed first (never followed). Unchanged content is not rewritten.
bool write(const QString& path, const QString& password, QString* error = nullptr);

} // namespace HX::StatusPasswordFile
