#pragma once
// Whether root may run a program file: only when no other account can write or replace it.
// That holds when the file, every folder on the way to it and every link followed on the way
// (with every folder its text leads through) are owned by root (or by this process's own
// account) and writable by no one else; a folder that others may write (a sticky "/tmp") still
// cannot lose or swap an entry that a trusted account owns.
//
// The path is walked from "/" one component at a time, by descriptor: each folder is opened
// without following a link in its place, and a link is followed only after it was judged, its
// text walked the same way. What was judged is what opened holds (the folder that holds the
// file, open, and the file's name in it), and the process launcher runs exactly that
// (ProcessRequest::programFolderFd), so no path is looked up again between the check and the
// start.

#include <QByteArray>
#include <QString>

#include <optional>

namespace HX {

// The folder that holds a judged program, open (O_PATH), and the program's name in it. Owns
// the descriptor; moves, never copies.
class TrustedExecutable {
public:
    TrustedExecutable() = default;
    ~TrustedExecutable();
    TrustedExecutable(TrustedExecutable&& other) noexcept;
    TrustedExecutable& operator=(TrustedExecutable&& other) noexcept;
    TrustedExecutable(const TrustedExecutable&) = delete;
    TrustedExecutable& operator=(const TrustedExecutable&) = delete;

    bool isOpen() const { return m_folder >= 0; }
    int folder() const { return m_folder; }
    const QByteArray& name() const { return m_name; }
    // The path the walk ended at, links resolved: for log lines.
    const QString& resolvedPath() const { return m_resolved; }

private:
    friend std::optional<QString> openTrustedExecutable(const QString& path, TrustedExecutable& opened);
    int m_folder = -1;
    QByteArray m_name;
    QString m_resolved;
};

// Walks path as above. Nothing when the file may be run (opened then holds it); otherwise why
// not, as a short text for a log line (opened is then closed).
std::optional<QString> openTrustedExecutable(const QString& path, TrustedExecutable& opened);

// Why the file at path must not be run; nothing when it may. The same walk, for a check alone.
std::optional<QString> untrustedExecutableReason(const QString& path);

} // namespace HX
