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

#include "core/foundation/ucgid_t.h"
#include "core/http/NetworkManager.h"
#include "core/http/HeartBeatWorker.h"
#include "core/http/NetworkReply.h"
#include "core/http/RestClient.h"
#include "halvex/hx_gpb/HXDjangoRestMessages.pb.h"

#include <QMap>
#include <QRecursiveMutex>
#include <QString>
#include <QVariant>

#include <QList>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <map>
#include <memory>
#include <optional>

#include "admin/VPPTokenSettings.h"
#include "model/JsonObjectList.h"

class EmailInvitationTemplatePreferences;
class EmailInvitationTemplatePreferencesEMM;
class ObjectKey;
class EmailInvitationTemplatePreferencesVPP;
class OrganizationInfo;

namespace google::protobuf {
class Message;
}

namespace hx_rest_server {
class EMMHXAutoEnrolledDevices;
class IOSFileUpload;
class IOSIcon;
} // namespace hx_rest_server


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

    // How long the destructor waits for the heartbeat thread; one still busy then is logged and
    // left running with its worker (HX::ThreadStop).
    static constexpr int kHeartBeatStopBoundMs = 1000;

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
    NetworkReply setInviteEmailAttributes(const EmailInvitationTemplatePreferences& preferences);
    // The server's EMM FRP verification template; an empty one (logged) when the status is
    // not 2xx.
    EmailInvitationTemplatePreferencesEMM getBlockingEMMFRPEmailAttributes();
    NetworkReply setEMMFRPEmailAttributes(const EmailInvitationTemplatePreferences& preferences);
    // An empty record when the request failed.
    OrganizationInfo getOrganizationInfo();
    NetworkReply setOrganizationInfo(const OrganizationInfo& info);
    QString getBlockingOrganizationPhone();
    // One entry per token of the reply, in order; empty when the request failed.
    JsonObjectList<VPPTokenSettings> getVPPServiceTokens();
    // Times in milliseconds since the epoch.
    NetworkReply blockingCreateDashboardSingleAnnotation(const QList<QString>& tags, const QString& description,
                                                         long long time);
    NetworkReply blockingUpdateDashboardAnnotationToRegion(const QList<QString>& tags, const QString& description,
                                                           long long timeEnd, long long annotationId);

    // Edit operations of the administration side ("restrictions/operations/"): a start names
    // the object by its restriction resource text; the reply's "id" names the operation.
    NetworkReply blockingStartOperation(const ObjectKey& key, const QString& action);
    NetworkReply blockingStopOperation(unsigned long long id);

    // The administration side's endpoints (DjangoServiceAdmin.cpp). Blocking ones return the
    // reply or the value named; failures are logged at FATAL level where noted. Replies of
    // the asynchronous ones marked "dropped" are not looked at.

    // Apple devices, classroom and school data.
    bool supportActivationLock(QString identifier);
    NetworkReply putIOSIcon(const hx_rest_server::IOSIcon& icon);
    NetworkReply setClassroomSettings(const QMap<QString, QVariant>& settings);
    void classroomGenerateEducationProfiles(); // dropped
    bool classroomCreateOneToOneMapping(ucgid_t id, const QString& sisId);
    bool classroomCreateCartClassMappings(const QList<QString>& carts, const QList<QString>& classes);
    void sisSetLicenseData(const QMap<QString, QVariant>& data); // dropped

    // Volume purchase, directory sync.
    void triggerSyncLDAP();
    NetworkReply setLDAPSyncInterval(int interval);
    // Empty, logged, when the request failed.
    QSet<unsigned int> blockingGetDeviceAssignables(const QList<unsigned int>& ids);

    // Android enterprise management.
    NetworkReply blockingAutoEnrollEMMDevices(const hx_rest_server::EMMHXAutoEnrolledDevices& devices,
                                              unsigned int number);
    bool checkGoogleEnterpriseAvailable();
    // The first service account is not "disabled".
    bool checkEMMServiceAccountEnabled();
    // Managed by "hxams", else whatever checkEMMServiceAccountEnabled says (a second request).
    bool checkEMMSynchronizationAvailable();
    NetworkReply putBlockingEMMFRPVerificationEmails(const QList<QString>& emails);
    NetworkReply deleteBlockingEMMFRPVerificationEmail(const QString& email);

    // Chromebooks.
    // No value when the request failed; true for an object with at least one key.
    std::optional<bool> checkChromebookServiceAccountConfigured();
    bool checkChromebookAccountAvailable();
    NetworkReply queueMoveChromebooks(const QList<QVariant>* chromebooks, const QString& newParent);
    // Empty, logged, unless 2xx.
    QList<QVariant> listPendingChromebookMoves();
    NetworkReply blockingUpdateGSuiteOU(const QMap<QString, QVariant>& ou);
    NetworkReply setChromebooksSyncInterval(int interval);

    // Server preferences, organisation, devices and administrators.
    NetworkReply setKeyValuePrefs(const QMap<QString, QVariant>& preferences);
    void setMDMServerHostPort(const QString& host, int port);
    void setIgnoreNotification(bool ignore);
    NetworkReply setWINMDMInformation(const QString& identifier, const QMap<QString, QVariant>& information);
    NetworkReply sendFingerprint(const QString& fingerprint);
    // True when the check cannot be made (logged).
    bool hasValidFingerprint();
    NetworkReply validateFingerprint();
    void refreshDashboardAssociations(const QString& message); // dropped
    NetworkReply blockingGetAdminLockoutParams();
    NetworkReply blockingSetAdminLockoutParams(const QMap<QString, QVariant>& parameters);
    // PUT "true"/"false"; the reply goes to the receiver's member.
    template <typename Receiver>
    void setLicenseAllowUserDataCollection(bool allow, Receiver* receiver, void (Receiver::*member)(const NetworkReply&))
    {
        NetworkManager::put(request(QStringLiteral("api/license_allow_user_data_collection"), "application/json"),
                            receiver, member,
                            SharedHttpData(allow ? QByteArrayLiteral("true") : QByteArrayLiteral("false"), "application/json"));
    }

    // Software-update automation groups. The error flags are set on failure, never cleared.
    NetworkReply setDefaultGroupForAutomaticSoftwareUpdateFilesets(unsigned int groupId, QString groupName);
    unsigned int getBlockingDefaultSoftwareUpdateAutomationGroup();
    QSet<unsigned int> getFilesetSoftwareUpdateAutomationGroups(const QSet<unsigned int>& groupIds, bool& error);
    void retargetSoftwareUpdateAutomationToDefaultGroup(const QMap<QString, QVariant>& body, bool& error);

    // Request bodies for a caller to send. A file that cannot be opened leaves its part out.
    static SharedHttpData prepareSendIOSFile(const QString& path, const hx_rest_server::IOSFileUpload& metadata);
    static SharedHttpData prepareCustomPackageUpload(const QString& path);
    static SharedHttpData prepareAxMAPIAccountFormData(const QString& accountName, const QString& privateKeyPath,
                                                       const QString& clientId, const QString& keyId);
    static SharedHttpData prepareClassroomImportOneToOneMappings(const QString& path);
    static SharedHttpData prepareClassroomImportCartsMappings(const QString& path);

    static QByteArray getBytes(const google::protobuf::Message& message);
    static bool readAndParseGPB(const NetworkReply& reply, google::protobuf::Message& message);
    // One item per entry, in key order, pretty-decoded.
    static QString buildQueryParameterString(const std::map<QString, QString>& parameters);
    QList<QVariant> getSortedUIntIdentifiers(const QList<QVariant>& identifiers) const;

    // The version text the heartbeat sends; under the class lock.
    QString version() const;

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

    QThread* m_heartBeatThread = nullptr; // child
    QPointer<HeartBeatWorker> m_heartBeatWorker; // lives in m_heartBeatThread; gone at aboutToQuit
    bool m_lastReplyOk = false;
    std::unique_ptr<hx_rest_server::HealthCheck> m_health;
    bool m_firstReply = true;
    QString m_version;
};

} // namespace HX
