#pragma once
// The process-wide client of the server's app-licence association service (below
// "api/vppv2/"; HX::HXSingleton<VPPRestClient>::instance()). Unconfigured until the server's MDM
// service record arrives: every request then goes to a URL without host and fails in the
// transport. Replies come back as they are; this client neither retries nor judges them.
//
// The device identifier is the machine fingerprint; like every text from outside it is
// percent-encoded into its own path segment, so it cannot reach another resource or query.

#include "core/http/DjangoRestClient.h"
#include "core/http/NetworkReply.h"

#include <QString>

class VPPRestClient : public DjangoRestClient {
    Q_OBJECT
public:
    VPPRestClient();
    ~VPPRestClient() override;

    // PUT ".../license_association/<device>/<appLinkId>/<1|0>?license_assignment=<n>" with an
    // empty JSON body. A failed reply's object holds the server's "code".
    NetworkReply blockingCreateLicenseAssociation(unsigned appLinkId, const QString& device, bool flag,
                                                  unsigned licenseAssignment) const;
    // DELETE ".../license_association/<device>/<appLinkId>/".
    NetworkReply blockingDeleteLicenseAssociation(unsigned appLinkId, const QString& device) const;
    // PATCH ".../license_association/<device>/<appLinkId>/" with the JSON body true or false.
    NetworkReply blockingInstallLicenseAssociation(unsigned appLinkId, const QString& device) const;
    NetworkReply blockingUninstallLicenseAssociation(unsigned appLinkId, const QString& device) const;
    // GET ".../invite_url/<device>/<appLinkId>"; the reply's object holds "url" and "organization".
    NetworkReply blockingGetInviteUrlForDevice(const QString& device, unsigned appLinkId) const;

    // GET ".../license_report/<device>"; the callback as for RestClient::get.
    template <typename Receiver, typename Callback>
    void licenseReport(const QString& device, Receiver* receiver, Callback callback) const
    {
        get(licenseReportPath(device), receiver, callback);
    }
    // GET ".../license_status/<device>/<appLinkId>?extended=1".
    template <typename Receiver, typename Callback>
    void licenseStatusEx(const QString& device, unsigned appLinkId, Receiver* receiver, Callback callback) const
    {
        get(licenseStatusExPath(device, appLinkId), receiver, callback);
    }

    // Paths below the prefix.
    static QString licenseAssociationPath(const QString& device, unsigned appLinkId);
    static QString licenseReportPath(const QString& device);
    static QString licenseStatusExPath(const QString& device, unsigned appLinkId);
};
