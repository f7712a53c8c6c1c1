#include "core/http/VPPRestClient.h"

#include "core/http/UrlParts.h"

#include <QVariant>

VPPRestClient::VPPRestClient() : DjangoRestClient(QString(), 0, QStringLiteral("api/vppv2"), PeerVerificationAuto)
{
}

VPPRestClient::~VPPRestClient() = default;

QString VPPRestClient::licenseAssociationPath(const QString& device, unsigned appLinkId)
{
    return QStringLiteral("license_association/") + HX::encodedUrlPart(device) + QLatin1Char('/') + QString::number(appLinkId)
           + QLatin1Char('/');
}

QString VPPRestClient::licenseReportPath(const QString& device)
{
    return QStringLiteral("license_report/") + HX::encodedUrlPart(device);
}

QString VPPRestClient::licenseStatusExPath(const QString& device, unsigned appLinkId)
{
    return QStringLiteral("license_status/") + HX::encodedUrlPart(device) + QLatin1Char('/') + QString::number(appLinkId)
           + QStringLiteral("?extended=1");
}

NetworkReply VPPRestClient::blockingCreateLicenseAssociation(unsigned appLinkId, const QString& device, bool flag,
                                                             unsigned licenseAssignment) const
{
    const QString path = licenseAssociationPath(device, appLinkId) + (flag ? QLatin1Char('1') : QLatin1Char('0'))
                         + QStringLiteral("?license_assignment=") + QString::number(licenseAssignment);
    // An invalid value serialises to no bytes: the server wants an empty body here.
    return blockingPut(path, QVariant(), AdminInfo());
}

NetworkReply VPPRestClient::blockingDeleteLicenseAssociation(unsigned appLinkId, const QString& device) const
{
    return blockingDelete(licenseAssociationPath(device, appLinkId));
}

NetworkReply VPPRestClient::blockingInstallLicenseAssociation(unsigned appLinkId, const QString& device) const
{
    return blockingPatch(licenseAssociationPath(device, appLinkId), QVariant(true));
}

NetworkReply VPPRestClient::blockingUninstallLicenseAssociation(unsigned appLinkId, const QString& device) const
{
    return blockingPatch(licenseAssociationPath(device, appLinkId), QVariant(false));
}

NetworkReply VPPRestClient::blockingGetInviteUrlForDevice(const QString& device, unsigned appLinkId) const
{
    return blockingGet(QStringLiteral("invite_url/") + HX::encodedUrlPart(device) + QLatin1Char('/')
                       + QString::number(appLinkId));
}
