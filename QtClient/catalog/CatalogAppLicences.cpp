// App licences of store apps and books: the associations made through the server's app-licence
// service, the installation step of a store-app revision, and the periodic licence report.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"

#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerController.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/FilesetStatusTexts.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/MachineIdentity.h"
#include "core/http/VPPRestClient.h"

#include <QTimer>

namespace HX {

namespace {

constexpr int kBook = 2;
constexpr int kAvailableInKiosk = 25;
constexpr int kPassive = 5;

VPPRestClient* licenceService() { return HXSingleton<VPPRestClient>::instance(); }

QString statusText(int status) { return convertStatusToString(status, 0, true); }

bool isAppLink(int type) { return type == 1 || type == 3 || type == 4; }

} // namespace

bool Catalog::clientAssociates(int appLinkType) const
{
    return appLinkType == kBook || (isAppLink(appLinkType) && !mdmEnrolled());
}

int Catalog::createLicenseAssociation(uint revisionID, uint appLinkID, const QString& fingerprint, bool kiosk,
                                      uint licenseAssignment)
{
    const NetworkReply reply =
        licenceService()->blockingCreateLicenseAssociation(appLinkID, fingerprint, kiosk, licenseAssignment);
    int result = kFSVppLicenseAssociated;
    if (!reply.errorString.isEmpty()) {
        LOG_FATAL("License association creation failed with: %1", reply.errorMessage());
        // A code that is missing or no number must not read as a success.
        bool isNumber = false;
        const int code = reply.json.toMap().value(QStringLiteral("code")).toInt(&isNumber);
        result = isNumber ? code : int(kFSVppFatalError);
    }
    LOG_INFO("Fileset revision ID %1 status set to %2", revisionID, statusText(result));
    return result;
}

void Catalog::deleteLicenseAssociation(uint revisionID, const QString& fingerprint)
{
    const uint appLinkID = licences().vppInfo[revisionID].appLinkID;
    const NetworkReply reply = licenceService()->blockingDeleteLicenseAssociation(appLinkID, fingerprint);
    if (!reply.errorString.isEmpty() && reply.status != 404)
        LOG_FATAL("Error while deleting fileset revision ID %1 license association: %2", revisionID,
                  reply.errorMessage());
}

void Catalog::uninstallLicenseAssociation(uint appLinkID, const QString& fingerprint)
{
    const NetworkReply reply = licenceService()->blockingUninstallLicenseAssociation(appLinkID, fingerprint);
    if (!reply.errorString.isEmpty())
        LOG_FATAL("[%1] Error Uninstalling License Association (applink:%2): %3", "uninstallLicenseAssociation",
                  appLinkID, reply.errorDetail);
}

bool Catalog::installVPPFileset(const QSharedPointer<FilesetContainer>& revision, int appLinkType)
{
    static const char* const op = "installVPPFileset";
    FilesetContainer& c = *revision;
    const QString description = describe(c);
    const bool enrolled = mdmEnrolled();
    // Apps on an enrolled device, and links of unknown types, wait until the server holds this
    // device's MDM information.
    const bool waits = isAppLink(appLinkType) ? enrolled : appLinkType != kBook;
    if (!licences().mdmInformationUpdated && waits) {
        LOG_DEBUG("[%1] Activating of VPP fileset %2 is postponed, because MDM information on server is not updated yet",
                  op, description);
        return false;
    }

    const QString fingerprint = HXSingleton<ClientFingerprint>::instance()->getMachineFingerprint();
    const uint appLinkID = FilesetPropertyTools::getIOSAppLinkId(c.properties());

    if (const auto found = licences().vppInfo.constFind(c.revisionId); found != licences().vppInfo.cend()) {
        // A copy: the record is looked up again after the request has been answered.
        const VppInfo v = found.value();
        LOG_DEBUG("[%1] %2 fsInfo->appLinkType: %3", op, description, appLinkType);
        if ((appLinkType == kBook || FilesetContainer::isVppError(v.licenseStatus)) && clientAssociates(appLinkType)) {
            LOG_INFO("[%1] %2 is a BOOK or has VPP error (%3), trying to get a license", op, description,
                     int(v.licenseStatus));
            const int status =
                createLicenseAssociation(c.revisionId, appLinkID, fingerprint, v.kiosk, v.licenseAssignment);
            if (const auto record = licences().vppInfo.find(c.revisionId); record != licences().vppInfo.end())
                record->licenseStatus = static_cast<FilesetStatusValue>(status);
        }
    }

    if (appLinkType == kBook && enrolled) {
        const NetworkReply reply = licenceService()->blockingInstallLicenseAssociation(appLinkID, fingerprint);
        if (!reply.errorString.isEmpty())
            LOG_FATAL("[%1] Error Installing License Association (applink:%2): %3", op, appLinkID,
                      reply.errorMessage());
    }

    const QVariant r = c.activateVPPFileset(appLinkType);
    if (!r.isValid()) {
        if (enrolled)
            c.setStatus(kFSInstallingViaAppStore, 0);
    } else if (const auto status = r.value<FilesetStatusValue>(); status == kFSVppUserMustAcceptInvite) {
        LOG_INFO("No associated VPP user for %1", description);
        const NetworkReply reply = licenceService()->blockingGetInviteUrlForDevice(fingerprint, appLinkID);
        QString url;
        QString organization;
        if (reply.errorString.isEmpty()) {
            const QVariantMap body = reply.json.toMap();
            url = body.value(QStringLiteral("url")).toString();
            organization = body.value(QStringLiteral("organization")).toString();
            LOG_DEBUG("A VPP fileset should have been installed, but VPP user for organization %1 is not associated. "
                      "Sending invite url to kiosk: %2",
                      organization, url);
        } else {
            LOG_FATAL("A VPP fileset should have been installed, but VPP user is not associated. Error while fetching "
                      "user invite url: %1",
                      reply.errorMessage());
        }
        _kioskServer->controller()->setInviteUrl(url, organization);
        c.setStatus(kFSVppUserMustAcceptInvite, 0);
    } else {
        c.setStatus(status, 0);
    }

    sendFilesetStatus(c.status, c.revisionId, c.version, 0, c.associationId, __FILE__, __LINE__);
    return true;
}

void Catalog::requestLicenseReport()
{
    if (_serverConnection->imagingMode() || !getIsVPPCapable() || licenceService()->host().isEmpty())
        return;
    licenceService()->licenseReport(HXSingleton<ClientFingerprint>::instance()->getMachineFingerprint(), this,
                                    &Catalog::slotLicenseReportComplete);
}

void Catalog::slotLicenseReportComplete(const NetworkReply& reply)
{
    static const char* const signature = "void HX::Catalog::slotLicenseReportComplete(const NetworkReply &)";
    if (!reply.errorString.isEmpty()) {
        LOG_FATAL("%1: error while getting the VPP license report - %2", signature, reply.errorMessage());
        return;
    }
    const QVariantMap report = reply.json.toMap();
    // A copy: a re-association reports statuses whose handlers may change the inventory.
    const Inventory revisions = _inventory;
    for (auto it = revisions.cbegin(); it != revisions.cend(); ++it) {
        const FilesetContainerPtr& c = it.value();
        if (!c)
            continue;
        const int type = FilesetPropertyTools::getIOSAppLinkType(c->properties());
        if (type != 2 && type != 3 && type != 4)
            continue;
        const int cs = int(c->status);
        if (cs == kFSVppNotEnoughLicenses || cs == kFSVppNoUserForToken)
            continue;
        const QString key = QString::number(FilesetPropertyTools::getIOSAppLinkId(c->properties()));
        const bool offered = portalOffer().kioskFilesets.find(c->revisionId) != portalOffer().kioskFilesets.end();
        int s = offered ? kAvailableInKiosk : kPassive;
        if (const auto value = report.constFind(key); value != report.cend())
            s = value->toInt();
        if (s == kFSVppLicenseAssociated && cs == kFSInstalledViaAppStore)
            s = kFSInstalledViaAppStore;
        const bool restartVerification = s == kFSVppLicenseAssociated && cs == kFSActivating;
        const QString description = describe(*c);
        LOG_TRACE("Verification found AppStore license for %1 to be : %2, container status of this fileset is %3",
                  description, statusText(s), statusText(cs));

        if (offered && s == kAvailableInKiosk) {
            _revisionSteps.makeAllFilesPassive(*c, false);
            LOG_TRACE("App Store Kiosk Fileset has been forcefully removed from the client: %1", description);
            continue;
        }
        const bool reassociate = (!offered && s != kFSVppLicenseAssociated && s != cs)
            || (offered && cs == kFSVppLicenseAssociated && s != cs);
        if (reassociate) {
            LOG_INFO("Verification found App Store fileset %1 to be not associated. Attempting to reassociate...",
                     description);
            if (!installVPPFileset(c, type))
                LOG_WARN("Reassociating of App Store fileset %1 failed", description);
        } else if (restartVerification) {
            LOG_TRACE("[%1] Restarting the loop that verifies whether macOS VPP application from %2 already got "
                      "installed",
                      signature, description);
            QTimer::singleShot(0, c.data(), &FilesetContainer::slotVerifyVPPLicense);
        }
    }
}

} // namespace HX
