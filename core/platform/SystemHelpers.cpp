#include "core/platform/SystemHelpers.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/platform/PlatformServices.h"

namespace HX {

QString executeShellScript(const QString& command)
{
    const ProcessResult result =
        runProcess(ProcessRequest::command(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}, 5000));
    // Bytes as written: carriage returns and all.
    return result.ended() ? QString::fromUtf8(result.standardOutput) : QString();
}

QString defaultsLocale()
{
    return isUnitTesting() ? QString() : defaultsLocaleFrom(platformServices());
}

QString defaultsLocaleFrom(PlatformServices& services)
{
    // On macOS the services answer with "defaults read -g AppleLocale".
    const QString locale = services.localeName().trimmed();
    const qsizetype at = locale.indexOf(QLatin1Char('@'));
    return at >= 0 ? locale.left(at) : locale;
}

QStringList defaultsLanguages()
{
    return isUnitTesting() ? QStringList() : defaultsLanguagesFrom(platformServices());
}

QStringList defaultsLanguagesFrom(PlatformServices& services)
{
    QStringList languages;
    for (QString language : services.preferredLanguages()) {
        language = language.trimmed().remove(QLatin1Char('"'));
        if (!language.isEmpty())
            languages.append(language);
    }
    return languages;
}

bool addCertificateTotrustStore(const QSslCertificate& certificate)
{
    const QByteArray der = certificate.toDer();
    if (der.isEmpty()) {
        LOG_FATAL("[%1] no certificate to add", "addCertificateTotrustStore");
        return false;
    }
    switch (platformServices().addTrustedCertificate(der)) {
    case PlatformServices::TrustResult::Added:
    case PlatformServices::TrustResult::AlreadyPresent:
        return true;
    case PlatformServices::TrustResult::Failed:
        break;
    }
    LOG_FATAL("[%1] could not add certificate %2 to the trust store", "addCertificateTotrustStore",
              certificate.subjectDisplayName());
    return false;
}

} // namespace HX
