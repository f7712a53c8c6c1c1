#pragma once
// The process-wide client of the management server's web service (one instance, through
// HX::HXSingleton<HX::DjangoService>::instance()), addressed at the server root: "localhost"
// port 20443 until configured from the MDM settings of a tickle reply.
//
// Endpoints the daemon calls (no administrator headers, no client certificate):
//   POST "api/osx_mdm_information/<fingerprint>?request_inv_info=<0|1>&priority=<n>"
//        body: the MDM report as a JSON object ("application/json"); blocking
//   GET  "api/get-package-hashes?platform=<platform>&app=<application>"; blocking
//   GET  "apple/filevault2/personal_recovery_key/<fingerprint>"; built here, sent by the
//        recovery key manager
// Endpoints of the administration side (blocking, JSON bodies, no administrator headers):
//   GET/PUT "api/invite_email_attributes"                     the VPP invitation template
//   GET/PUT "android/emm/frp_verification_email_attributes"   the EMM FRP template
//   GET/PUT "api/organization_info"                           the organisation information
//   GET     "api/fetch_vpp_service_tokens"                    the volume-purchase tokens
//   POST    "dashboard_datasource/create_single_annotation"   {"tags", "description", "time"}
//   POST    "dashboard_datasource/update_annotation"          {"tags", "description", "timeEnd",
//                                                              "annotation_id"}
//   POST    "restrictions/operations/"                        {"resource", "action"}
//   DELETE  "restrictions/operations/<id>/"
//   GET     "restrictions/operations/"                        the running operations
// Texts from outside (fingerprint, platform, application) are percent-encoded into their path
// segment or query value, so that no "/", "?", "&", "#" or ".." in them can change which
// resource is asked for.

#include "core/http/NetworkReply.h"
#include "core/http/RestClient.h"
#include "halvex/hx_gpb/HXDjangoRestMessages.pb.h"

#include <QMap>
#include <QRecursiveMutex>
#include <QString>
#include <QVariant>

#include <memory>

class EmailInvitationTemplatePreferencesEMM;
class ObjectKey;
class EmailInvitationTemplatePreferencesVPP;
class OrganizationInfo;
class VPPTokenSettings;

namespace gpb_server {
class DjangoServerData;
class MdmServerConfiguration;
class Preferences;
} // namespace gpb_server

namespace HX {

class DjangoService : public RestClient {
    Q_OBJECT
public:
    static constexpr const char* protobufContentType = "application/x-protobuf";

    DjangoService(const QString& host = QStringLiteral("localhost"), int port = 20443);
    ~DjangoService() override;

    // Compare-and-set of host, shared secret and port; configurationChanged on a change.
    void setConfiguration(const gpb_server::MdmServerConfiguration& mdm);
    void setConfiguration(const gpb_server::DjangoServerData& settings);
    void setConfiguration(const gpb_server::Preferences& preferences);

    void setServiceHealthStatus(const NetworkReply& reply);
    hx_rest_server::HealthCheck serviceHealthStatus() const;
    bool serviceConfigured() const;
    void setVersion(const QString& version);
    void startHeartBeatTimer();

    // Blocking POST of the MDM report; the reply whatever the outcome.
    NetworkReply setMDMInformation(const QString& machineFingerprint, const QMap<QString, QVariant>& report,
                                   bool requestInventoryInfo, int priority);
    // Blocking GET of packageHashesPath(platform, application); the reply whatever the
    // outcome. A successful reply's JSON object holds the trusted MD5 texts under "hashes".
    NetworkReply blockingGetPackageHashes(const QString& platform, const QString& application);

    // The server's VPP invitation template; an empty one when the request failed.
    EmailInvitationTemplatePreferencesVPP getBlockingInviteEmailAttributes();
    NetworkReply setInviteEmailAttributes(const EmailInvitationTemplatePreferencesVPP& preferences);
    // The server's EMM FRP verification template; an empty one (logged) when the status is
    // not 2xx.
    EmailInvitationTemplatePreferencesEMM getBlockingEMMFRPEmailAttributes();
    NetworkReply setEMMFRPEmailAttributes(const EmailInvitationTemplatePreferencesEMM& preferences);
    // An empty record when the request failed.
    OrganizationInfo getOrganizationInfo();
    NetworkReply setOrganizationInfo(const OrganizationInfo& info);
    QString getBlockingOrganizationPhone();
    // One entry per token of the reply, in order; empty when the request failed.
    QList<VPPTokenSettings> getVPPServiceTokens();
    // Times in milliseconds since the epoch.
    NetworkReply blockingCreateDashboardSingleAnnotation(const QList<QString>& tags, const QString& description,
                                                         long long time);
    NetworkReply blockingUpdateDashboardAnnotationToRegion(const QList<QString>& tags, const QString& description,
                                                           long long timeEnd, long long annotationId);

    // Edit operations of the administration side ("restrictions/operations/"): a start names
    // the object by its restriction resource text; the reply's "id" names the operation.
    NetworkReply blockingStartOperation(const ObjectKey& key, const QString& action);
    NetworkReply blockingStopOperation(unsigned long long id);

    // Paths below the server root, with each outside text percent-encoded.
    static QString mdmInformationPath(const QString& machineFingerprint, bool requestInventoryInfo, int priority);
    static QString packageHashesPath(const QString& platform, const QString& application);
    static QString personalRecoveryKeyPath(const QString& machineFingerprint);

signals:
    void serviceStatusChanged(bool ok, const hx_rest_server::HealthCheck& health);
    void configurationChanged();
    void startHeartBeat();

private:
    static QRecursiveMutex& g_djangoMutex();

    bool m_lastReplyOk = false;
    std::unique_ptr<hx_rest_server::HealthCheck> m_health;
    bool m_firstReply = true;
    QString m_version;
};

} // namespace HX
