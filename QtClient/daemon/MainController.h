#pragma once
// The daemon's top-level controller (HX::HXSingleton<HX::MainController>, main thread), built
// by the daemon's services after the catalog it drives, with the services it works with as its
// collaborators (Collaborators); setup starts the rest; then a
// processing timer runs handleProcessing every 2000 ms: the catalog's model check, one pass
// over the work list unless the client is archived or blocked, then the verification step or
// "Connecting to HX Server...". A tick never re-enters itself: the server connection handles
// pending events while it waits between retries, so the timer can fire inside a tick.

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class ClientSecurity;
class InventoryManager;
class PersonalRecoveryKeyManager;

namespace HX {
class ImagingLocalServer;
class MessagingThread;
}

namespace msg {
class MessagingControllerBase;
}

namespace notifications {
class UserNotificationManager;
}

namespace HX {

class AllUsers;
class Catalog;
class ClientFingerprint;
class PrefManager;
class StatusServer;

class MainController : public QObject {
    Q_OBJECT
public:
    // What the controller works with; not owned, and each outlives the controller.
    struct Collaborators {
        PrefManager& prefs;
        Catalog& catalog;
        StatusServer& status;
        AllUsers& allUsers;
        // Null: the process's, asked for when the server's settings arrive. A client identity
        // follows every configuration change with a certificate check, so none is made early.
        ClientSecurity* security;
        // The process's objects, through instance(): for tests and tools that build a
        // controller without the daemon's services.
        static Collaborators ofProcess();
    };

    explicit MainController(const Collaborators& with);
    // With Collaborators::ofProcess().
    MainController();
    ~MainController() override;

    // The process's imaging-mode flag (HX::RunMode::imaging).
    static bool& m_IsImagingMode;

    // What the daemon does before its catalog exists: a pending fingerprint clear (the server
    // connection reads the fingerprint), the line naming what this platform lacks, the launch job.
    static void prepareStart(ClientFingerprint& fingerprint);
    // In the verification mode (verifyMode) the daemon keeps no user notifications.
    void setup(msg::MessagingControllerBase* controller, bool verifyMode = false);
    // The period of the user-notification clean-up from "HXCLD_USER_NOTIFICATION_CLEANUP_PERIOD_MS":
    // unset or no integer: 3600000; below 10001: 10000.
    static int userNotificationCleanupPeriod();
    notifications::UserNotificationManager* userNotificationManager() const { return m_userNotificationManager; }
    int processingInterval() const;
    std::shared_ptr<InventoryManager> inventoryManager() const { return m_inventoryManager; }
    MessagingThread* messagingThread() const { return m_messagingThread; }
    void setLoadTestMode(bool on) { m_loadTestMode = on; }
    PersonalRecoveryKeyManager* recoveryKeyManager() const { return m_recoveryKeyManager; }

    // The restart the work list asks for; with authenticationRequired a FileVault
    // authenticated restart first. True when a restart was started.
    bool rebootNow(bool authenticationRequired);
    // ok: whether every FileVault tool call worked. True when the authenticated restart began.
    bool authenticatedRestart(bool* ok);
    // The escrowed recovery-key password list; empty when none is stored.
    QString getPersonalRecoveryKey() const;
    void logMachineUsers();
    void fetchPersonalRecoveryKey();
    // Tests: what getPersonalRecoveryKey gives instead of the recovery-key manager's stored key.
    void setPersonalRecoveryKeySource(std::function<QByteArray()> source) { m_prkSource = std::move(source); }

    // Tests: a failed reboot under the unit-test switch; the whole reboot path (through the
    // process runner, which a test fakes) instead of the signal alone; the pause before it.
    void setRebootFailureForTests(bool fail) { m_rebootFailureForTests = fail; }
    void setFullRebootPathForTests(bool on) { m_fullRebootPathForTests = on; }
    void setRebootPauseForTests(std::chrono::milliseconds pause) { m_rebootPause = pause; }
    void setRecoveryKeyProfileWatchForTests(bool on) { m_recoveryKeyProfileWatch = on; }
    bool recoveryKeyProfileWatchForTests() const { return m_recoveryKeyProfileWatch; }

    // The status texts (HX::StatusTexts).
    static QString runningStatusString();
    static QString archivedStatusString();
    static QString blockStatusString();
    static QString installingStatusString();

Q_SIGNALS:
    void verifyDone();
    void guiLoginsChanged();
    void qa_handleProcessingDone();
    void qa_handleProcessingBlocked();
    void qa_rebootNow();

public Q_SLOTS:
    void prefManagerConfigChanged(HX::PrefManager* preferences);
    void handleProcessing();
    void continueVerification();
    void onTvRolloutKeyRequested();
    void onPrkChanged();
    // A portal asked for one user's notifications: answered through the portal server.
    void sendUserNotifications(void* client, int requestId, const QString& username);
    void beforeAppExits();
    void mdmSettingsChanged(const gpb_server::DjangoServerData& settings);

private:
    void installCatalogHooks();
    PrefManager& m_prefs;
    Catalog& m_catalog;
    StatusServer& m_status;
    ClientSecurity* m_security;
    bool m_rebootFailureForTests = false;
    bool m_fullRebootPathForTests = false;
    std::chrono::milliseconds m_rebootPause{3000};
    std::function<QByteArray()> m_prkSource;
    QTimer m_processingTimer;
    std::shared_ptr<InventoryManager> m_inventoryManager;
    QString m_clientName;
    quint16 m_statusPort = 0;
    bool m_loadTestMode = false;
    QDateTime m_lastFullVerification;
    msg::MessagingControllerBase* m_messagingController = nullptr;
    MessagingThread* m_messagingThread = nullptr; // child
    ImagingLocalServer* m_imagingLocalServer = nullptr; // child, imaging mode only
    notifications::UserNotificationManager* m_userNotificationManager = nullptr; // child
    QTimer m_userNotificationCleanupTimer;
    bool m_recoveryKeyProfileWatch = false;
    PersonalRecoveryKeyManager* m_recoveryKeyManager = nullptr; // child
    QDateTime m_lastFileVaultCheck;
};

} // namespace HX
