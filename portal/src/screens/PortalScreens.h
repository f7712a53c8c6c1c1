#pragma once
// The screens' way to their C++ state from QML (the context property "screens"): each call
// makes the state object of one view. This object owns every state it hands out (never the
// QML engine): a state outlives the item given as owner and is disposed and deleted from the
// event loop once that item is gone, so nothing QML still holds is deleted under it. The
// services come from the dependency container unless set here (tests).

#include "portal/src/KioskAppState.h"
#include "portal/src/api/ServerApi.h"
#include "portal/src/screens/fileset/FilesetView.h"
#include "portal/src/screens/home/VppInvites.h"
#include "portal/src/services/InstallLockService.h"
#include "portal/src/services/RunningApplicationsService.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QVariantMap>

#include <functional>

class PortalScreens : public QObject {
    Q_OBJECT
    // Outcome dialogs of reportFilesetStatus open now.
    Q_PROPERTY(int openStatusDialogCount READ openStatusDialogCount NOTIFY openStatusDialogCountChanged)
    // The portal's socket to the daemon is closed while the daemon reached the server.
    Q_PROPERTY(bool daemonLinkDown READ daemonLinkDown NOTIFY connectionChanged)
    // The app-wide App Store invitations (owned here, not by the views).
    Q_PROPERTY(QObject* vppInvites READ vppInvites CONSTANT)
    // The daemon acts for this portal's account (it is signed in on this computer).
    Q_PROPERTY(bool accountMayAct READ accountMayAct NOTIFY actionsAvailableChanged)
    // Something the user asks for can reach the daemon and be done: the socket is open and the
    // account may act. The action buttons are disabled otherwise.
    Q_PROPERTY(bool actionsAvailable READ actionsAvailable NOTIFY actionsAvailableChanged)
    // What each screen's notice says while the account may not act (in place of the connection
    // message: one notice at a time).
    Q_PROPERTY(QString accountNotice READ accountNotice CONSTANT)

public:
    PortalScreens(ServerApi& api, KioskAppState& kiosk, std::function<QQuickWindow*()> window, QObject* parent = nullptr);

    void setInstallLockService(InstallLockService* service) { m_installLock = service; }
    void setRunningApplicationsService(RunningApplicationsService* service) { m_applications = service; }

    Q_INVOKABLE QObject* filesetActions(FilesetView* fileset, bool withIcon, bool withMoreOptions, QObject* owner);
    Q_INVOKABLE QObject* detailsScreen(qint64 revisionId, QObject* owner);
    Q_INVOKABLE QObject* rebootModal(QObject* owner);
    Q_INVOKABLE QObject* lockedDeviceModal(bool missing, QObject* owner);
    Q_INVOKABLE QObject* runningApplicationsList(QObject* owner);
    // The home screen's state, started; with the user-notification handling when the platform
    // and notification services are there.
    Q_INVOKABLE QObject* homeScreen(QObject* owner);
    // The device information screen's state, started, and a new verify button's state.
    Q_INVOKABLE QObject* informationScreen(QObject* owner);
    Q_INVOKABLE QObject* verifyButton(QObject* owner);

    QObject* vppInvites() { return &m_vppInvites; }
    VppInvites& invites() { return m_vppInvites; }

    // The outcome to tell for a fileset: {kind: "nothing" | "success" | "error" |
    // "installationFailed" | "vppLicenseNeeded", text, retry, title, description, note,
    // showsErrorLabel, retryOffered}; the fileset's pending report is cleared.
    Q_INVOKABLE QVariantMap reportFilesetStatus(FilesetView* fileset);
    // onRetry of the failure dialog: the install request again, without waiting.
    Q_INVOKABLE void retryInstall(FilesetView* fileset);
    Q_INVOKABLE void statusDialogOpened();
    Q_INVOKABLE void statusDialogClosed();
    int openStatusDialogCount() const { return m_openStatusDialogs; }

    // The details screen's Reinstall button: the request only, no status change, no message.
    Q_INVOKABLE void reinstallFileset(qint64 revisionId) { m_api.reinstallFileset(revisionId); }
    bool daemonLinkDown() const { return m_api.connectionStatus() == ConnectionStatus::notConnectedToHXCLD; }
    bool accountMayAct() const { return m_api.accountMayAct(); }
    bool actionsAvailable() const { return m_api.socketConnected() && m_api.accountMayAct(); }
    QString accountNotice() const;

    // A screen's own text in the portal's language, given in English, French and German.
    Q_INVOKABLE QString text(const QString& english, const QString& french, const QString& german) const;

Q_SIGNALS:
    void openStatusDialogCountChanged();
    void connectionChanged();
    void actionsAvailableChanged();
    // The portal's socket to the daemon opened or closed: what the last connection said is over.
    void daemonLinkChanged();

private:
    // Takes the state over from QML's reach: owned here, deleted once owner is gone.
    template <typename State>
    State* handOver(State* state, QObject* owner);
    void watchLink();

    InstallLockService* installLock();
    RunningApplicationsService* applications();

    ServerApi& m_api;
    KioskAppState& m_kiosk;
    std::function<QQuickWindow*()> m_window;
    QPointer<InstallLockService> m_installLock;
    QPointer<RunningApplicationsService> m_applications;
    int m_openStatusDialogs = 0;
    bool m_actionsAvailable = false;
    bool m_accountMayAct = true;
    bool m_socketConnected = false;
    VppInvites m_vppInvites;
};
