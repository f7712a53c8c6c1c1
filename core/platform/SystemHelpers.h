#pragma once
// A shell command with a short time limit, the system's user interface locale and languages,
// and the trust store.

#include <QSslCertificate>
#include <QString>
#include <QStringList>

namespace HX {

class PlatformServices;

// Runs "/bin/sh -c command" through the process runner, waiting up to 5000 ms. Its standard
// output as UTF-8 when it finished (whatever its exit code); empty when it did not finish in
// time or could not start, in which case it has been stopped. Blocks the caller meanwhile.
QString executeShellScript(const QString& command);

// The locale name up to any "@" options ("de_CH@rg=chzzzz" gives "de_CH"); empty when none is
// set, and always empty in unit tests.
QString defaultsLocale();
// The same answer from the given services, in tests too.
QString defaultsLocaleFrom(PlatformServices& services);

// The user interface languages, most preferred first, each trimmed and without double
// quotes; empty when none is set, and always empty in unit tests.
QStringList defaultsLanguages();
QStringList defaultsLanguagesFrom(PlatformServices& services);

// Adds the certificate to the system's trusted certificates. True when it is there now
// (added, or found already present); false when adding failed.
bool addCertificateTotrustStore(const QSslCertificate& certificate);

} // namespace HX
