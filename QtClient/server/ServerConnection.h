#pragma once
// The client end of the binary request protocol to the management server and the relays.
// Every request leaves through sendRequest: one at a time (a second one while a request is
// being sent is refused at once), over the message bus first for the codes that may travel
// there, otherwise over a direct TLS connection to the destination the routing chooses,
// through the upstream connector, with bounded retries and a switch to the next upstream once
// the retries of one are used up. Replies are read back through readResponse. In QA mode
// registered mocks answer instead of the network.
//
// Main thread. Sending blocks it: a bus request up to its time-out, a TLS connect up to the
// socket manager's waits, each reply wait up to 30 s, each retry sleep up to its delay; only
// before a retry sleep are the thread's pending events processed (at most 1000 ms). Every wait
// ends once the shutdown flag is set. currentUpstreamHost/Port and currentMessagingUpstream
// may be called from any thread.
//
// The check-in operations (logon, tickle, identities) and the setters through which their
// replies take effect live in ServerConnectionCheckIn.cpp; the fileset status reports and
// the fileset properties in ServerConnectionFilesets.cpp; the file downloads in
// ServerConnectionDownloads.cpp.
//
// Its owner hands it a port (ServerLinkOwner.h) for the questions that need an answer, makes
// its policy manager through it and connects the signals below for the one-way calls: the
// check-in's reactivations and restriction checks, the upgrader's work, the HTTPS fileset
// storage and the connection's end. The caller of a download hands the revision it fetches.

#include "QtClient/server/Connector.h"
#include "QtClient/server/FileDownload.h"
#include "QtClient/server/FileDownloadRequest.h"
#include "QtClient/server/RequestRouting.h"
#include "QtClient/server/RevisionDownload.h"
#include "QtClient/server/ServerLinkOwner.h"

#include "core/foundation/FilesetStatusValue.h"
#include "core/foundation/RepeatedLines.h"
#include "core/foundation/records/FilterMatch.h"
#include "core/foundation/ucgid_t.h"
#include "core/relay/ServerWorkItemNetwork.h"
#include "core/transport/DravikRequest.h"
#include "core/transport/SocketMan.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"
#include "halvex/hx_gpb/HXInventoryMessages.pb.h"
#include "halvex/hx_gpb/HXServerMessages.pb.h"
#include "halvex/hx_gpb/KioskProtocol.pb.h"
#include "model/HXIClient.h"

#include <QByteArray>
#include <QIODevice>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class FilesetSyncProcessor;
class PolicyManager;
class DravikReply;
class serverReply;

namespace google::protobuf {
class Message;
}

namespace msg {
class MessagingControllerBase;
}

namespace HX {

class ServerRequestAbstractMock;

// The passive copy of the item's file; for a resource fork the temporary file ("R" appended)
// that receives it before it moves into the passive copy's fork.
QString passivePathForFile(const ServerWorkItemNetwork& item);

class ServerConnection : public QObject {
    Q_OBJECT
public:
    struct RetryMechanism {
        unsigned maxRetries;
        qint64 stepMs;
        qint64 maxDelayMs;
    };

    // A TLS socket of the connector or an in-memory buffer with a bus or QA answer; the
    // deleter closes it and deletes it later. Empty: the request was not sent.
    using ReplyDevice = std::unique_ptr<QIODevice, HX::qt_close_and_delete_later>;

    // The owner's port is not owned and outlives the connection; null: the defined answers of a
    // connection without owner (ServerLinkOwner.h).
    explicit ServerConnection(QObject* parent, ServerLinkOwner* owner = nullptr);
    ~ServerConnection() override;

    void initServer(bool imagingMode, int lastModelVersion, msg::MessagingControllerBase* controller);
    msg::MessagingControllerBase* messagingController() const { return messagingController_; }

    // `requester` names the calling operation in the log.
    ReplyDevice sendRequest(const DravikRequest& header, const char* requester, const QByteArray& payload);
    // The message's binary form is the payload; its size goes into the header's param3.
    ReplyDevice sendRequest(DravikRequest header, const google::protobuf::Message& message, const char* requester);
    // Header alone, then a framed protobuf reply.
    bool performRequest(const DravikRequest& header, google::protobuf::Message& reply, const char* requester);
    // Builds the header (code, client platform, low 32 bits of the user id in param4), sends
    // the message and reads a framed protobuf reply.
    bool sendRequestWithGpb(unsigned int code, const google::protobuf::Message& message,
                            google::protobuf::Message& reply, const char* requester);
    // A manifest ('M' user, 'S' smart filter, 'I' imaging) into `path`: over the bus first,
    // else the single-file download. 0 on success, else the download's error code.
    qint32 downloadManifestFileDirectlyFromServer(const QString& path, ucgid_t objectID, char kind, uint parameter);
    // The full status ("fsV2"); true when the server's reply record was read.
    bool sendFullStatus(const gpb_client::FilesetStatusList& list);
    // The bus attempt alone: empty without a controller, for a code the bus does not carry,
    // or when the bus failed.
    ReplyDevice sendRequestViaNats(const DravikRequest& header, const QByteArray& payload);
    // Reads a framed protobuf reply; one that came over the bus and does not read sends the
    // request again (`resend`) over the direct connection alone.
    bool readGpbReply(ReplyDevice& device, google::protobuf::Message& reply, quint32 code,
                      const std::function<ReplyDevice()>& resend);

    // Reply readers; a device of the request path first. serverContacted() follows a complete
    // protobuf or fixed-size read.
    bool readResponse(QIODevice* device, google::protobuf::Message& message);
    // Exactly `length` bytes; on a short read `length` becomes the count read (negative after
    // a read error).
    bool readResponse(QIODevice* device, char* buffer, int& length);
    // 56 bytes, converted to host order.
    bool readResponse(QIODevice* device, serverReply& reply);
    // `size` bytes; on failure the array holds what was read.
    bool readResponse(QIODevice* device, QByteArray& bytes, int size);
    // The header of the reply's version (set it first, e.g. with the request's configReply).
    bool readResponse(QIODevice* device, DravikReply& reply);

    // True when the caller shall try again on the same upstream.
    bool wait_for_retry(unsigned attempt, const RetryMechanism& mechanism, const char* name, const QString& reason,
                        bool retry);
    // A socket to the header's destination, without the bus and without retries.
    HX::SslSocketHandle getSocket(const DravikRequest& header);

    // "host:port" of the upstream in use.
    QString currentUpstream() const;
    QString currentUpstreamHost() const;
    quint16 currentUpstreamPort() const;
    // The bus controller's current upstream; empty without a controller.
    QString currentMessagingUpstream() const;

    // Sends the reports that could not be sent again, in ascending revision id; each one that
    // goes through leaves the list.
    void sendFailedStatusUpdates();

    // The status of one revision ("ssV2"). True when the server acknowledged it, when it equals
    // the last report sent for the revision, or in imaging mode (nothing sent). A report that
    // could not be sent is kept for sendFailedStatusUpdates unless `resend` is set.
    bool sendFilesetStatusImpl(FilesetStatusValue status, quint32 revisionId, quint32 version, int percentage,
                               quint32 triggerAssociationId, bool resend);
    // Fills plist_data, found and askAgainLater of the listed revisions; true when `list`
    // holds an answer.
    virtual bool getFilesetPropertiesList(gpb_server::FilesetPropertiesList& list);
    // The portal's category tree ("FKCL") and the portal's download counts ("FSil"), both
    // from the server alone; false when no reply arrived or it did not parse.
    bool getKioskCategoryResponse(gpb_kiosk::KioskCategoryResponse& response);
    bool getKioskFilesetInfoList(gpb_client::KioskFilesetInfoList& list);
    const QMap<quint32, gpb_client::FilesetStatus>& failedStatuses() const { return failedStatuses_; }
    const QMap<quint32, gpb_client::FilesetStatus>& lastSentStatuses() const { return lastSentStatuses_; }

    // Check-in. logonToServer: true when the server answered with a non-zero user id; the
    // pointer (may be null) gets the id of any answer, 0 included. sendTickle: 0 answered and
    // applied, 1 busy (nothing sent), 2 failed, 3 no user id yet (nothing sent).
    bool logonToServer(const QString& clientName, ucgid_t* userId);
    int sendTickle();
    bool fetchAndSendIdentities();
    std::vector<FilterMatch> filterMatchVector() const;
    // Object ID -> match; of two with the same object ID the later one stays.
    QMap<ucgid_t, FilterMatch> filterMatchKeyedByUCGID() const;

    // The reply setters: each changes one piece of state, and only when the value differs.
    void setNewInventoryConfiguration(const gpb_server::DjangoServerData& settings);
    void setNewMdmConfiguration(const gpb_server::DjangoServerData& settings);
    void setState(HXIClient::EState state);
    void setManagementMode(HXIClient::EManagement_mode mode);
    void setLastModelVersion(int version);
    void setAllowedUserDataCollection(bool allowed);
    void ensureUpgraderInstalled(const gpb_client::TickleResponse& reply);
    void handleUpgradeScheduling(const gpb_client::TickleResponse& reply);

    // Imaging mode: the HTTPS port of the local imaging appliance (read once per process) and
    // the hand-over of the inventory settings to it.
    unsigned int getImagingServerPort() const;
    void sendLastInventoryConfiguration();

    const gpb_server::DjangoServerData& inventorySettings() const { return inventorySettings_; }
    const gpb_server::DjangoServerData& mdmSettings() const { return mdmSettings_; }
    const gpb_server::FeatureFlags& featureFlags() const { return featureFlags_; }
    // Takes the server's feature flags; the revisions use the HTTPS fileset storage while
    // is_http_filesets_enabled is set.
    void setFeatureFlags(const gpb_server::FeatureFlags& flags);
    FilesetSyncProcessor& filesetSyncProcessor() { return *filesetSyncProcessor_; }
    // Per revision: how often the HTTPS storage had no metadata yet; gone after an HTTP success.
    const std::map<quint32, quint32>& httpMetadataMisses() const { return httpMetadataMisses_; }
    bool allowUserDataCollection() const { return allowUserDataCollection_; }
    qint32 lastModelVersion() const { return lastModelVersion_; }
    bool imagingMode() const { return imagingMode_; }

    void setLastAllowed(bool allowed);
    bool lastAllowed() const { return lastAllowed_; }
    void setBlocked(bool blocked) { blocked_ = blocked; }
    // The device policy in force: made by the owner as this connection's child (so owned by
    // it); null without an owner.
    PolicyManager* policyManager() const { return policyManager_; }

    static QString getForkMeaning(char fork);

    // Single-file download ("dlFI") with retries on one upstream and then the next: 0, a
    // final FileDownload::Result, or -11 once every upstream is used up or on shutdown.
    // Neither the bus nor the request path's busy flag is used.
    qint32 downloadFile(const client::FileDownloadRequest& request);
    // The fork (or 'F' container) of a file or revision into `path`, through downloadFile.
    client::FileDownload::Result downloadMacFileFork(unsigned int fileNumber, unsigned int version, char fork,
                                                     const QString& path);

    // Fileset file downloads ("dLAF"): the passive copies of a revision's files, every fork
    // checked by its CRC-32, partial copies resumed. A FilesetStatusValue number: 0, 9 disk
    // full, 12 a file missing upstream, 30 shutting down, -5 upstreams busy, -32 any other
    // failure, or the presence check's answer when the upstream lacks the revision.
    // The revision and its files are read from the `revision` its caller hands.
    enum RequestStatus { requestDone = 0, requestRetry = 1, requestBusy = 2, requestGiveUp = 3 };
    virtual int downloadAllFilesetFiles(DownloadedRevision& revision);
    virtual int downloadSubsetofFilesetFiles(DownloadedRevision& revision, quint32 version, const FilesToFetch& files);
    // The payload of a configuration profile from the inventory service into the passive copy of
    // fileId: 0, -1 when it cannot be written, else the reply's HTTP status.
    int downloadProfileFile(const QString& profileId, quint32 fileId, const QString& directoryUser);
    int downloadFilesetFiles(DownloadedRevision& revision, const std::vector<ServerWorkItemNetwork>& items,
                             const FilesToFetch& files, quint64 totalBytes, quint64 bytesToDownload, quint32 version);
    int _downloadFilesetFiles(DownloadedRevision& revision, std::vector<ServerWorkItemNetwork>& items,
                              const FilesToFetch& files, quint64 totalBytes, quint64 bytesToDownload,
                              RequestStatus& status, std::vector<ServerWorkItemNetwork>& crcFailed);
    void _buildListOfFilesToDownload(std::vector<ServerWorkItemNetwork>& items, const FilesToFetch& files,
                                     quint64* totalBytes, quint64* bytesToDownload);
    void _addToListofFilesToDownload(std::vector<ServerWorkItemNetwork>& items, const FileToFetch& file,
                                     quint64* totalBytes, quint64* bytesToDownload);
    // Presence of a file or revision container ("gFIN"): 0 there, -1 not, -5 ask again, -7
    // no usable answer.
    short fileOnDravik(quint32 id, char extension, quint32 version);
    short fileOnDravik(HX::SslSocket& socket, quint32 id, char extension, quint32 version);
    bool filesetOnDravik(quint32 revisionId, quint32 version, short& result);

    client::Connector& connector() { return connector_; }
    client::RequestRouting& routing() { return *routing_; }
    ucgid_t userId() const { return userId_; }
    void setUserId(ucgid_t id) { userId_ = id; }

    // QA mode: on with the first mock and never off again.
    static void addQAMock(ServerRequestAbstractMock* mock);
    static void removeQAMock(ServerRequestAbstractMock* mock);
    static bool qaMode() { return qaMode_; }
    static quint32 qaUnknownMocks() { return qaUnknownMocks_; }

    // Test seams. While the unit-test flag is set a failed attempt is not retried on the same
    // upstream unless retries are switched on here; the retry sleep can be replaced (the
    // default sleeps in slices that end on shutdown).
    static void QAsetRetriesInTests(bool on);
    static void QAsetRetrySleep(std::function<void(std::chrono::milliseconds)> sleep);
    // Tests only: QA mode off, no mocks, counter 0, retry seams back to their defaults.
    static void resetForTests();
    // Tests only: this object's flags and check-in state back to those of a new connection.
    void resetStateForTests();

    PolicyManager* policyManager_ = nullptr;
    // Written on the main thread, read by the status record on the portal link's thread.
    std::atomic<bool> archived_ = false;
    bool blocked_ = false;
    bool busy_ = false;
    // The wait for a server or a certificate, said once rather than at every request.
    bool noServerSaid_ = false;
    RepeatedLines missingCertificateLines_{QStringLiteral("sendRequest")};
    // The last request's reply came over the bus; the bus is skipped for a request resent.
    bool lastReplyOverBus_ = false;
    bool busSkipped_ = false;
    bool restrictionsNeeded_ = true;
    // Whether the server allows the collection of user data (true until it says otherwise).
    bool allowUserDataCollection_ = true;

public Q_SLOTS:
    void onPrefsChanged(HX::PrefManager* prefs);
    bool runBlockerScriptWithoutCache();

Q_SIGNALS:
    void inventorySettingsChanged(const gpb_server::DjangoServerData& newSettings);
    void mdmSettingsChanged(const gpb_server::DjangoServerData& settings);
    void lockStatusChanged(bool locked);
    void allowedUserDataCollectionChanged(bool allowed);
    void userIdChanged(ucgid_t id);
    void serverContacted();
    void serverConnectionAttempted();
    void currentUpstreamChanged();
    void connectionLost();
    // An exchange went through after a retry wait said the connection was lost: the link
    // works again (a logon's own outcome stands instead). At most once per loss.
    void connectionBack();
    // The one-way calls to the owner. A tickle asks to reactivate a revision and its
    // dependencies; a new model version wants the restrictions checked.
    void reactivationRequested(uint topFileset, const QList<uint>& dependencies);
    void restrictionsCheckWanted();
    // The upgrader's work a tickle asks for: the upgrader of that version installed, and the
    // marker of a scheduled upgrade written to `path`.
    void upgraderInstallWanted(const QString& version);
    void upgradeMarkerWanted(const QString& path, bool scheduled, const QString& version, const QString& revision);
    // The revisions use the HTTPS fileset storage (null: none) from now on.
    void httpsStorageChanged(FilesetSyncProcessor* processor);
    // Emitted first in the destructor: the revisions stop fetching through this connection.
    void ending();

private:
    // A reply read whole: serverContacted(), and connectionBack() when a retry said lost.
    void contacted();
    void exchangeWentThrough();
    void provideInventoryAnswers();
    bool runBlockerScript(bool withoutCache);
    ReplyDevice answerFromMocks(const DravikRequest& header, const QByteArray& payload);
    // The HTTP-fileset path: properties from the containers on disk, the missing ones fetched
    // (from the HTTPS storage first) and marked to be asked for again while the storage is not
    // ready; throws when a container on disk is unreadable or the metadata request fails.
    bool getPropertiesFromContainers(gpb_server::FilesetPropertiesList& list);
    // The HTTPS storage's attempt at a prepared list: a final result, or nothing to go on over
    // the relay protocol.
    std::optional<int> downloadFilesetFilesViaHttp(quint32 revisionId, quint32 version,
                                                   const std::vector<ServerWorkItemNetwork>& items,
                                                   const FilesToFetch& files);
    // The exchanges over the relay protocol until the forks are there, one gives up, or every
    // upstream has been tried.
    int downloadWithRetries(DownloadedRevision& revision, std::vector<ServerWorkItemNetwork> work,
                            const FilesToFetch& files, quint64 totalBytes, quint64 bytesToDownload);

    bool lastAllowed_ = false;
    bool imagingMode_ = false;
    ucgid_t userId_;
    qint32 lastModelVersion_ = 0;
    std::unique_ptr<client::RequestRouting> routing_;
    client::Connector connector_;
    msg::MessagingControllerBase* messagingController_ = nullptr;
    ServerLinkOwner* owner_ = nullptr;
    std::unique_ptr<FilesetSyncProcessor> filesetSyncProcessor_;
    std::map<quint32, quint32> httpMetadataMisses_;
    // A retry wait said the connection was lost and no exchange has gone through since.
    bool lostUntilExchange_ = false;
    // A logon is running: it decides the connected state itself.
    bool loggingOn_ = false;

    // State of the check-in operations.
    std::vector<FilterMatch> filterMatches_;
    gpb_server::DjangoServerData inventorySettings_;
    gpb_server::DjangoServerData mdmSettings_;
    gpb_server::FeatureFlags featureFlags_;
    mutable unsigned int imagingServerPort_ = 0;

    // The fileset status reports: the last one per revision that could not be sent, and the
    // last one sent.
    QMap<quint32, gpb_client::FilesetStatus> failedStatuses_;
    QMap<quint32, gpb_client::FilesetStatus> lastSentStatuses_;

    static bool qaMode_;
    static QSet<ServerRequestAbstractMock*> qaMocks_;
    static quint32 qaUnknownMocks_;
};

} // namespace HX
