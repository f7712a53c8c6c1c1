#pragma once
// The process-wide client of the management server's web service (one instance, through
// HX::HXSingleton<HX::DjangoService>::instance()), addressed at the server root.
//
// Endpoints the daemon calls (no administrator headers, no client certificate):
//   POST "api/osx_mdm_information/<fingerprint>?request_inv_info=<0|1>&priority=<n>"
//        body: the MDM report as a JSON object ("application/json"); blocking
//   GET  "api/get-package-hashes?platform=<platform>&app=<application>"; blocking
//   GET  "apple/filevault2/personal_recovery_key/<fingerprint>"; built here, sent by the
//        recovery key manager
// Texts from outside (fingerprint, platform, application) are percent-encoded into their path
// segment or query value, so that no "/", "?", "&", "#" or ".." in them can change which
// resource is asked for.
//
// Until the HTTP transport is in place the calls cannot reach the server: each returns a
// reply whose error text says so, which every caller treats as a failed exchange.

#include "core/http/NetworkReply.h"

#include <QObject>
#include <QString>

namespace HX {

class DjangoService : public QObject {
    Q_OBJECT
public:
    DjangoService();
    ~DjangoService() override;

    // Blocking GET of packageHashesPath(platform, application); the reply whatever the
    // outcome. A successful reply's JSON object holds the trusted MD5 texts under "hashes".
    NetworkReply blockingGetPackageHashes(const QString& platform, const QString& application);

    // Paths below the server root, with each outside text percent-encoded.
    static QString mdmInformationPath(const QString& machineFingerprint, bool requestInventoryInfo, int priority);
    static QString packageHashesPath(const QString& platform, const QString& application);
    static QString personalRecoveryKeyPath(const QString& machineFingerprint);
};

} // namespace HX
