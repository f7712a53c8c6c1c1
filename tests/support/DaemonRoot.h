#pragma once
// Files the built daemon reads below the test's system root, as a lab computer has them.

#include <QString>
#include <QStringList>

namespace hxtest {

class CertFactory;

// A fresh CA for clients where the daemon keeps it: the first certificate check needs no
// download of it.
void writeClientCa(CertFactory& factory);

// The daemon's configuration naming a server where nothing listens on the request endpoint (the
// daemon keeps trying it), its portal listener on kioskPort.
void writeUnreachableServerConfig(quint16 kioskPort);

// The login database below the daemon's root: these accounts are signed in, on lines of their
// own; atConsole's on the console's. firstPid numbers the records' processes: another number is
// another session of the same account on the same line.
void signIn(const QStringList& accounts, const QString& atConsole = QString(), int firstPid = 4000);

} // namespace hxtest
