/*
 * Writes the files that a daemon finds below the test's temporary root: a CA certificate, a
 * configuration and a login database. Each function makes its folder first and then writes the
 * whole file, so the functions can be called in any order.
 */
#include "support/DaemonRoot.h"

#include "support/CertFactory.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QByteArray>
#include <QDir>

#include <cstring>

#include <utmpx.h>

namespace hxtest {

void writeClientCa(CertFactory& factory)
{
    factory.createCa(QStringLiteral("Client CA"));
    QDir().mkpath(tempPath("private/var/Halvex"));
    writeTempFile("private/var/Halvex/ca_for_clients.crt", factory.ca().certificatePem);
}

void writeUnreachableServerConfig(quint16 kioskPort)
{
    QDir().mkpath(tempPath("usr/local/etc"));
    writeTempFile("usr/local/etc/hxcld.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>server</key><string>127.0.0.1</string>"
                  "<key>primaryPort</key><integer>1998</integer>"
                  "<key>hxUser</key><string>lab-mac-7</string>"
                  "<key>syncComputerName</key><integer>0</integer>"
                  "<key>kioskPort</key><integer>"
                      + QByteArray::number(kioskPort) + "</integer></dict></plist>\n");
}

// Builds one utmpx record per account and writes them as one block, replacing earlier logins. With
// accounts a and b, b at the console and firstPid 4000, a gets pts/0 and pid 4000, b gets console
// and pid 4001.
void signIn(const QStringList& accounts, const QString& atConsole, int firstPid)
{
    QByteArray records;
    int line = 0;
    for (const QString& account : accounts) {
        struct utmpx login { };
        login.ut_type = USER_PROCESS;
        login.ut_pid = firstPid + line;
        std::strncpy(login.ut_user, account.toUtf8().constData(), sizeof login.ut_user);
        const QByteArray tty = account == atConsole ? QByteArray("console") : "pts/" + QByteArray::number(line);
        std::strncpy(login.ut_line, tty.constData(), sizeof login.ut_line);
        // The increment belongs in this last use: pid and tty above need the same number.
        std::strncpy(login.ut_id, QByteArray::number(line++).constData(), sizeof login.ut_id);
        records += QByteArray(reinterpret_cast<const char*>(&login), sizeof login);
    }
    QDir().mkpath(tempPath("var/run"));
    writeTempFile("var/run/utmp", records);
}

} // namespace hxtest
