#pragma once
// One of the system's accounts that no other test process holds at the moment, for a test
// (run as root) that runs a program as a desktop account would. Held until this object goes.

#include <QFile>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

namespace hxtest {

class FreeSystemAccount {
public:
    // False when every candidate is held or the one free is unknown here.
    bool take()
    {
        for (const char* candidate : {"daemon", "bin", "sys", "games", "man", "lp", "mail", "news"}) {
            // One place for every test process, whatever temporary folder each was given.
            m_lock = std::make_unique<QLockFile>(QStringLiteral("/tmp/hx-built-portal-") + candidate + ".lock");
            if (m_lock->tryLock(0)) {
                m_name = QString::fromLatin1(candidate);
                break;
            }
        }
        const struct passwd* user = m_name.isEmpty() ? nullptr : ::getpwnam(m_name.toUtf8().constData());
        if (!user)
            return false;
        m_uid = user->pw_uid;
        m_gid = user->pw_gid;
        return true;
    }
    const QString& name() const { return m_name; }
    // The account's own folders: given to it, their group left as it is.
    bool own(const QStringList& paths) const
    {
        for (const QString& path : paths)
            if (::chown(QFile::encodeName(path).constData(), m_uid, gid_t(-1)) != 0)
                return false;
        return true;
    }
    // setpriv's arguments that run what follows as this account.
    QStringList setprivArguments() const
    {
        return {"--reuid=" + m_name, "--regid=" + QString::number(m_gid), "--clear-groups"};
    }

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_name;
    uid_t m_uid = uid_t(-1);
    gid_t m_gid = gid_t(-1);
};

} // namespace hxtest
