#include "core/http/DjangoService.h"

#include "core/foundation/Logger.h"

#include <QUrl>

namespace HX {

namespace {

// One path segment or query value: everything but the unreserved characters is encoded.
// Paths are joined by concatenation: a "%3F" of an encoded text must not meet a "%3" filler.
QString encodedPart(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

DjangoService::DjangoService() = default;
DjangoService::~DjangoService() = default;

QString DjangoService::mdmInformationPath(const QString& machineFingerprint, bool requestInventoryInfo, int priority)
{
    return QStringLiteral("api/osx_mdm_information/") + encodedPart(machineFingerprint)
           + QStringLiteral("?request_inv_info=") + (requestInventoryInfo ? QLatin1Char('1') : QLatin1Char('0'))
           + QStringLiteral("&priority=") + QString::number(priority);
}

QString DjangoService::packageHashesPath(const QString& platform, const QString& application)
{
    return QStringLiteral("api/get-package-hashes?platform=") + encodedPart(platform) + QStringLiteral("&app=")
           + encodedPart(application);
}

QString DjangoService::personalRecoveryKeyPath(const QString& machineFingerprint)
{
    return QStringLiteral("apple/filevault2/personal_recovery_key/") + encodedPart(machineFingerprint);
}

NetworkReply DjangoService::blockingGetPackageHashes(const QString& platform, const QString& application)
{
    const QString path = packageHashesPath(platform, application);
    NetworkReply reply;
    reply.errorString = QStringLiteral("Web service not available");
    reply.errorDetail = path;
    // The path goes last: its percent signs must not meet a later filler.
    LOG_DEBUG("[DjangoService] %2: %1", reply.errorString, path);
    return reply;
}

} // namespace HX
