#pragma once
// The screens' way to their C++ state from QML (the context property "screens"): each call
// makes the state object of one view, owned by the QML item given as owner, so it goes away
// with the view. The services come from the dependency container unless set here (tests).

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

    // A screen's own text in the portal's language, given in English, French and German.
    Q_INVOKABLE QString text(const QString& english, const QString& french, const QString& german) const;

Q_SIGNALS:
    void openStatusDialogCountChanged();
    void connectionChanged();

private:
    InstallLockService* installLock();
    RunningApplicationsService* applications();

    ServerApi& m_api;
    KioskAppState& m_kiosk;
    std::function<QQuickWindow*()> m_window;
    QPointer<InstallLockService> m_installLock;
    QPointer<RunningApplicationsService> m_applications;
    int m_openStatusDialogs = 0;
    VppInvites m_vppInvites;
};
