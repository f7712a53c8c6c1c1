#pragma once
// Small operating-system services shared by many parts of the daemon: SHA-1, error texts, the
// user, group and login databases, dates and settings. Programs start through HX::ProcessLauncher.
// Everything here may be called from any thread; nothing throws or logs, except
// getRequestText for an unknown code.

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QList>
#include <QSettings>
#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace HX {

// Serialises enumerations of the group, password and login databases, whose system calls keep
// one hidden cursor per process.
extern std::mutex s_systemDbMutex;

class Utilities {
public:
    // 40 lowercase hexadecimal characters.
    static QString sha1(const QByteArray& data);
    // The text of the current errno.
    static QString getCurrentErrorString();
    static bool isUnixRoot();

    static std::vector<std::pair<QString, unsigned>> getUserGroups();
    // (name, uid, full name from the comment field)
    static std::vector<std::tuple<QString, unsigned, QString>> getUsers();
    // (user, terminal line) of every user-process login record, bytes as stored.
    static std::vector<std::pair<QByteArray, QByteArray>> getLoginsAndTty();
    // An empty name and 0 when there is no such id.
    static std::pair<QString, unsigned> getUser(unsigned uid);
    static std::pair<QString, unsigned> getUserGroup(unsigned gid);
    // kNoUserId for an unknown name: never root's 0, and chown() leaves the owner alone for it.
    static unsigned unixUserId(const QString& name);
    static std::optional<unsigned> unixGroupId(const QString& name);
    static constexpr unsigned kNoUserId = static_cast<unsigned>(-1);

    // The text trimmed, then parsed; an invalid QDateTime when it does not parse.
    static QDateTime dateTimeFromString(const QString& text, Qt::DateFormat format);
    // A new settings object in the native format; empty names take the application object's.
    static std::unique_ptr<QSettings> localSettings(QSettings::Scope scope, const QString& organization,
                                                    const QString& application);
    // Writes the settings out with the file's folders 0755 and the file in the given mode,
    // whatever the process's file-creation mask (the daemon's is 0); later writes keep it.
    static void syncSettings(QSettings& settings, QFileDevice::Permissions fileMode);

    // Names of the binary request protocol's codes: one-byte download sub-types and
    // four-character request codes (most significant byte first).
    static QString getRequestRawText(unsigned code);
    // As above; an unknown code gives (and logs at INFO) a "not defined" text.
    static QString getRequestText(unsigned code);

    // Blocks the calling thread; 0 or less returns at once.
    static void msleep(std::chrono::milliseconds duration);

};

} // namespace HX

// The folder "translations" three levels above the running program's folder
// (next to the bundle for a program inside one).
QDir translationDir();
// The machine's DNS servers from "/etc/resolv.conf", IPv6 ones in square brackets.
QList<QString> getDNS();
