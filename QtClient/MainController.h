#pragma once
// The daemon's top-level controller (HX::HXSingleton<HX::MainController>, main thread). Its
// constructor brings the catalog (and with it the server connection) into being; setup starts
// the rest; then a processing timer runs handleProcessing every 2000 ms: the catalog's model
// check, one pass over the work list unless the client is archived or blocked, then the
// verification step or "Connecting to HX Server...". A tick never re-enters itself: the
// server connection handles pending events while it waits between retries, so the timer can
// fire inside a tick.

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class InventoryManager;

namespace HX {
class ImagingLocalServer;
class MessagingThread;
}

namespace msg {
class MessagingControllerBase;
}

namespace HX {

class PrefManager;

class MainController : public QObject {
    Q_OBJECT
public:
    MainController();
    ~MainController() override;

    static bool m_IsImagingMode;

    void setup(msg::MessagingControllerBase* controller);
    int processingInterval() const;
    std::shared_ptr<InventoryManager> inventoryManager() const { return m_inventoryManager; }
    MessagingThread* messagingThread() const { return m_messagingThread; }
    void setLoadTestMode(bool on) { m_loadTestMode = on; }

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
    void beforeAppExits();
    void mdmSettingsChanged(const gpb_server::DjangoServerData& settings);

private:
    bool m_rebootFailureForTests = false;
    QTimer m_processingTimer;
    std::shared_ptr<InventoryManager> m_inventoryManager;
    QString m_clientName;
    quint16 m_statusPort = 0;
    bool m_loadTestMode = false;
    QDateTime m_lastFullVerification;
    msg::MessagingControllerBase* m_messagingController = nullptr;
    MessagingThread* m_messagingThread = nullptr; // child
    ImagingLocalServer* m_imagingLocalServer = nullptr; // child, imaging mode only
    bool m_recoveryKeyProfileWatch = false;
    QDateTime m_lastFileVaultCheck;
};

} // namespace HX
