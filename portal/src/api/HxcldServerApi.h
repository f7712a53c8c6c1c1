#pragma once
// The portal's one client of the daemon: keeps the portal link's TCP connection up for the
// whole run (reconnecting after every loss), turns the daemon's pushes into the state the
// screens read, and carries every request of the portal. User-interface thread only; nothing
// blocks. The connection loop is a chain of socket and timer callbacks: connecting, waiting
// after a failed connect, connected and reading, closing, waiting to reconnect, ended.
//
// The daemon acts for a portal not running as root only while its account is signed in on
// this computer. Such a portal asks on each connection for the client status (a probe, which
// the daemon answers at once when it acts for the account). No answer in time, a close before
// any answer (right at a frame twice in a row, or while a request waited) or a state that says
// so marks the account as one that may not act: the portal then sends only its user's name and
// the probe every few seconds, shows the states it receives, and acts again at the first
// answer, asking then for what it held back (the user's notifications). While the account may
// act the probe goes again a few seconds after the daemon's last answer, so that a sign-out
// shows before the user clicks. A lost connection is opened again at once, then after pauses that double to a few
// seconds until a connection carries an answer, so a daemon that closes at once never makes
// the portal spin.
//
// The daemon listens on 127.0.0.1 only, so the loop connects to that address rather than to
// "localhost", which may resolve to ::1 first.

#include "portal/src/api/ServerApi.h"
#include "portal/src/api/desktop/MsgWrapper.h"
#include "portal/src/channels/MethodChannel.h"
#include "portal/src/models/FilesetInstallationStatusAdjuster.h"
#include "portal/src/services/AppConfigurationService.h"
#include "portal/src/services/HxcldAppConfiguration.h"
#include "portal/src/services/IpAddressFinder.h"
#include "portal/src/services/KioskPlatformService.h"
#include "portal/src/services/LocationService.h"
#include "portal/src/services/OpenUrlService.h"
#include "portal/src/utils/PrefixLogger.h"
#include "portal/src/utils/RepeatedFailureLog.h"

#include <QMap>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class HxcldServerApi : public ServerApi, public FilesetInstallationStatusAdjuster {
    Q_OBJECT
public:
    // The link's fixed timings; tests shorten them.
    struct Timing {
        int connectTimeoutMs = 10000;
        int retryDelayMs = 3000;
        int responseTimeoutMs = 10000;
        // The pauses before reconnecting after a close: none at first, then doubling from the
        // first to the last until a connection carries an answer.
        int firstReconnectMs = 250;
        int lastReconnectMs = 5000;
        // A probe unanswered after probeAnswerMs marks the account as one that may not act,
        // and is sent again after probePauseMs; a request unanswered for probeAnswerMs when the
        // daemon closes does so too.
        int probeAnswerMs = 2000;
        int probePauseMs = 2000;
        // While the account may act, the probe again this long after the daemon last answered:
        // a sign-out is learnt within a few seconds, not at the user's next click.
        int signedInCheckMs = 3000;
    };
    static Timing& timing();

    HxcldServerApi(OpenUrlService& openUrlService, KioskPlatformService& platformService,
                   AppConfigurationService<HxcldAppConfiguration>& configurationService,
                   LocationService& locationService, IpAddressFinder& ipAddressFinder,
                   MethodChannelMessenger& messenger = MethodChannelMessenger::instance(), QObject* parent = nullptr);
    ~HxcldServerApi() override;

    // Subscribes to configuration updates and starts the connection loop; returns at once.
    void init();
    // Completes once the first state of the current loop has been handled.
    void waitForHxcldConnection(std::function<void()> done);
    // Asks the loop to end and completes when it has. A loop idle on an open connection notices
    // this at its next message or at the connection's end.
    void disconnectFromHxcld(std::function<void()> done);
    HxcldAppConfiguration getConfiguration();
    bool loopRunning() const { return m_loopRunning; }

    ConnectionStatus connectionStatus() const override;
    const std::optional<ControllerState>& controllerState() const override { return m_controllerState; }
    bool socketConnected() const override { return m_socketConnected; }
    const DeviceLockedState& deviceLockedState() const override { return m_deviceLockedState; }
    bool accountMayAct() const override { return m_accountMayAct; }
    bool offerKnown() const override { return m_offerKnown; }

    std::shared_ptr<CancelToken> newCancelToken() override;
    void stateReceivedOrCancelled(std::shared_ptr<CancelToken> token, Completion<NoValue> done) override;

    void getFilesetsList(std::shared_ptr<CancelToken> token, Completion<QList<FilesetModel>> done) override;
    QList<FilesetCategoryModel> getCategories() const override;
    void getFilesetDetails(qint64 revisionId, std::shared_ptr<CancelToken> token,
                           Completion<FilesetDetailsModel> done) override;
    RebootStatus getRebootStatus() const override;
    UiSettingsModel getUiSettings() override;

    void installFileset(qint64 revisionId, Completion<NoValue> done = {}) override;
    void reinstallFileset(qint64 revisionId, Completion<NoValue> done = {}) override;
    void uninstallFileset(qint64 revisionId, Completion<NoValue> done = {}) override;
    void requestReboot(Completion<NoValue> done = {}) override;
    void verifyDevice(Completion<NoValue> done = {}) override;
    void getUserNotifications(const QString& user, Completion<GetUserNotificationsResponse> done) override;
    void ackUserNotification(const QString& user, qint64 messageId) override;

    void getVppInvites(std::shared_ptr<CancelToken> token, Completion<VppInvitesModel> done) override;
    void getOrganizationInformation(Completion<OrganizationInformationModel> done) override;
    void getGeneralInformation(std::shared_ptr<CancelToken> token, Completion<InformationScreenModel> done) override;
    void getDesktopGeneralInformation(std::shared_ptr<CancelToken> token,
                                      Completion<DesktopInformationModel> done) override;

    // For log lines: a link without its query, fragment and credentials, which may carry a
    // session secret.
    static QString redactedUrl(const QString& url);

private:
    struct PendingRequest {
        QTimer* timer = nullptr;
        std::function<void(const MsgWrapper* response, std::exception_ptr error)> complete;
    };
    struct FirstStateGate {
        bool done = false;
        std::vector<std::function<void()>> waiters;
    };
    enum class FilesetOperation { install, reinstall, uninstall };

    void startLoop();
    void connectOnce();
    void connectFailed(QTcpSocket* socket, const QString& error);
    void connected(QTcpSocket* socket);
    void onMessage(const QJsonObject& json);
    void onReadFailure(const QString& error);
    void closeConnection();
    void endLoop();
    void destroySocket();
    void onFastUserSwitch(const QString& method);
    // The probe of whether the daemon acts for this account, and what answers it.
    // Unanswered after answerMs, the account is taken as one that may not act.
    void sendProbe(int answerMs);
    void onProbeTimer();
    void noteAnswers(const MsgWrapper& message);
    void noteSent(MsgType type);
    void setAccountMayAct(bool mayAct, const QString& why);

    void dispatch(const MsgWrapper& message);
    void handleControllerState(const MsgWrapper& message);
    void updateStatus(const KioskFileset& fileset);
    void takeBackPendingOperations();
    void handleResponse(const MsgWrapper& message, qint64 requestId, const char* name);
    void sendGeolocation();
    void openTvSession(const QString& url);

    // Written calls after(true) once the socket has flushed the frame; a refused or failed
    // send calls after(false).
    void sendMessage(const MsgWrapper& wrapper, std::function<void(bool written)> after = {});
    // then runs once the name went (or could not be had).
    void sendUserName(std::function<void()> then = {});
    void sendFilesetRequest(qint64 revisionId, FilesetOperation operation, Completion<NoValue> done);

    qint64 newRequest();
    void waitForResponse(qint64 id, std::function<void(const MsgWrapper* response, std::exception_ptr error)> done);
    // Sends one httpGetReq and hands over the body of a successful answer.
    void requestFromClient(const QString& kind, std::shared_ptr<CancelToken> token, Completion<QVariantMap> done);
    template <typename T>
    void gated(std::shared_ptr<CancelToken> token, Completion<T> done, std::function<T()> work);

    std::shared_ptr<PrefixLogger> m_logger;
    std::optional<HxcldAppConfiguration> m_configuration;
    std::shared_ptr<FirstStateGate> m_stateReceived;
    std::optional<ControllerState> m_controllerState;
    QList<qint64> m_filesetOrder;   // insertion order of m_filesets
    QHash<qint64, KioskFileset> m_filesets;
    bool m_offerKnown = false;
    OpenUrlService& m_openUrlService;
    KioskPlatformService& m_platformService;
    AppConfigurationService<HxcldAppConfiguration>& m_configurationService;
    LocationService& m_locationService;
    IpAddressFinder& m_ipAddressFinder;
    QPointer<QTcpSocket> m_socket;
    bool m_socketConnected = false;
    DeviceLockedState m_deviceLockedState;
    QMap<qint64, PendingRequest> m_pendingRequests;
    bool m_stopRequested = false;
    bool m_loopRunning = false;
    std::vector<std::function<void()>> m_loopEndWaiters;
    int m_generation = 0;
    std::optional<UiSettingsModel> m_uiSettings;
    std::optional<DesktopInformationModel> m_lastDesktopInformation;

    MethodChannel m_fastUserSwitchChannel;
    std::unique_ptr<ConfigurationWatch> m_configurationWatch;
    QPointer<QTcpSocket> m_connecting;
    QTimer m_retryTimer;
    int m_reconnectDelayMs = 0;
    int m_unansweredCloses = 0; // in a row, right at a frame or while a request waited
    bool m_answeredOnConnection = false;
    bool m_accountMayAct = true;
    bool m_heldBackSaid = false;
    // A daemon that stays unreachable, and an account that keeps being refused: said once,
    // then summed.
    RepeatedFailureLog m_connectFailures{m_logger, QStringLiteral("Connecting to hxcld (retried every 3 seconds)"),
                                         LogLevel::Severe};
    bool m_connectFailing = false;
    QElapsedTimer m_refusalSaid;
    int m_refusalsUnsaid = 0;
    qint64 m_probeId = 0;      // the probe awaiting its answer, else 0
    int m_probeAnswerMs = 0;   // how long that probe may take
    qint64 m_lastProbeId = 0;  // the last probe sent, whose answer is not a request's
    QTimer m_probeTimer;       // the probe's deadline, or the pause before the next one
    QElapsedTimer m_lastFrameSent;
    QElapsedTimer m_waitingSince; // since the oldest request unanswered on this connection
};
