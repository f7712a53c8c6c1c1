/*
 * Replaces the login database with the given records, so that code reading it through utmpx finds
 * just those; a false result means that opening, selecting or writing failed.
 */
#pragma once
// Writes login records with the C library's own utmpx calls into the login database below
// the test's system root.

#include "core/foundation/SystemRoot.h"
#include "core/foundation/Utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <ctime>
#include <vector>

#include <utmpx.h>

namespace hxtest {

struct LoginRecord {
    const char* user;
    const char* line;
    short type = USER_PROCESS;
    const char* host = "";
};

inline QString loginDatabasePath()
{
    return HX::systemPath(QStringLiteral(_PATH_UTMPX));
}

inline bool writeLoginRecords(const std::vector<LoginRecord>& records)
{
    const QString path = loginDatabasePath();
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.close();
    // The utmpx calls share one file name and position per process, so the lock is held from
    // choosing the file until after it is closed.
    std::lock_guard<std::mutex> lock(HX::s_systemDbMutex);
    if (::utmpxname(QFile::encodeName(path).constData()) != 0)
        return false;
    ::setutxent();
    bool ok = true;
    int n = 0;
    for (const LoginRecord& record : records) {
        struct utmpx entry {};
        entry.ut_type = record.type;
        entry.ut_pid = 4000 + n;
        // pututxline overwrites an entry with the same ut_id, so each record gets its own number.
        const QByteArray id = QByteArray::number(n++);
        std::strncpy(entry.ut_id, id.constData(), sizeof entry.ut_id);
        std::strncpy(entry.ut_line, record.line, sizeof entry.ut_line);
        std::strncpy(entry.ut_user, record.user, sizeof entry.ut_user);
        std::strncpy(entry.ut_host, record.host, sizeof entry.ut_host);
        // n is already raised here: the first record is 3599 seconds old, each later one a second
        // newer.
        entry.ut_tv.tv_sec = std::time(nullptr) - 3600 + n;
        // The call stands before ok so that one failed record does not keep the later ones from
        // being written.
        ok = ::pututxline(&entry) != nullptr && ok;
    }
    ::endutxent();
    return ok;
}

} // namespace hxtest
