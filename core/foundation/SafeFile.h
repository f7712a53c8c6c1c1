#pragma once
// Crash-safe files. Every file the system keeps is written to a temporary file in the same
// folder, created with its final mode, written, flushed and fsynced, renamed over the old one,
// and the folder fsynced, so a crash at any moment leaves the old file or the new one, never a
// mix. A link at the target path has its target written (the link stays).
//
// A file that exists but cannot be used is kept aside under "<name>.corrupt" rather than
// overwritten, so nothing is lost.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace HX::SafeFile {

// Replaces path's content with data. mode is the file's final mode (umask not applied). The
// owner of an existing file is kept when this process may set it. On failure the old file is
// untouched, no temporary file is left, and error (when given) says why.
bool write(const QString& path, const QByteArray& data, mode_t mode = 0644, QString* error = nullptr);

// The mode of the file at path (through links), or fallback when there is none: for writers
// that keep whatever mode a file was given.
mode_t modeOf(const QString& path, mode_t fallback);

enum class ReadStatus { Ok, Missing, Unreadable };

// Reads the whole file into data. Missing: there is no file. Unreadable: it exists but could not
// be read (it is left where it is; call keepAside when its content is of no use).
ReadStatus read(const QString& path, QByteArray& data, QString* error = nullptr);

// Renames path to "<path>.corrupt" (replacing an older one) and logs a WARN line naming both;
// returns the new name, or an empty string when the rename failed. For a file whose bytes the
// caller could not parse: the caller then starts from its defaults without losing the file.
QString keepAside(const QString& path);

// Tests only: called with a step's name ("open", "write", "fsync", "rename" ...) just before
// each system call of a write, so a test can stop the process between any two of them.
// nullptr removes it.
using StepHook = void (*)(const char* step);
void setStepHookForTest(StepHook hook);

} // namespace HX::SafeFile
