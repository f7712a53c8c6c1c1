#pragma once
// Where the catalog and the portal link meet: the one controller state that every connected
// portal shows, and the queue of portal requests waiting for the catalog's next work-list
// pass. The catalog hands over a whole new state in each pass and finer changes in between;
// every effective change emits stateChanged with the whole state, which the portal listener
// thread pushes to the portals. Portal requests arrive queued from the listener thread.
// Owned by the portal server; main thread only, no lock.

#include "core/foundation/FilesetStatusValue.h"

#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <vector>

using KioskFilesetList = QList<gpb_kiosk::KioskFileset>;

// The portal state lists no fileset with the revision id asked for.
class NoFilesetException : public std::exception {
public:
    const char* what() const noexcept override { return "Unable to find a fileset with that id"; }
};

// True for the portal statuses that mean "not installed": asking to install such a fileset
// schedules its installation.
bool is_not_installed_status(gpb_kiosk::KioskFileset::Status status);

class KioskServerController : public QObject {
    Q_OBJECT
public:
    struct OutstandingRequest {
        gpb_kiosk::Request request;
        QDeadlineTimer received; // when the portal connection read it
    };

    KioskServerController();
    ~KioskServerController() override;

    virtual void clearOutstandingRequests();
    virtual void setCurrentControllerState(const gpb_kiosk::ControllerState& state);
    // A copy of the first entry with that revision id; throws NoFilesetException.
    virtual gpb_kiosk::KioskFileset filesetWithId(uint revisionId) const;
    // Merges the fileset into the first entry with its revision id and emits statusUpdated with
    // the result; no stateChanged.
    virtual void updateFileset(const gpb_kiosk::KioskFileset& fileset);

    // Copies of the queued requests, in arrival order.
    QList<gpb_kiosk::Request> getOutstandingRequests() const;
    void clearHasLoggedOut();
    // The start-installation flag, cleared by the call.
    bool takeStartInstallationRequest();
    bool hasLoggedOut() const { return m_hasLoggedOut; }

    const gpb_kiosk::ControllerState& currentControllerState() const { return m_state; }
    double currentProgress() const;
    void setRunningStatus();
    void setRebootInstallRunning(bool running);
    void setRebootFsInstallationStarted();
    // Test hook; nothing in the daemon calls it.
    void QAsetShouldReboot(bool shouldReboot);

    // Sorts the filesets of the queued requests into the five lists (appended to, not
    // cleared) against the state the catalog is building; see the catalog's portal
    // synchronisation for what each list asks of it. Accepts a request's logout at most once.
    void analyzeRequestsAndDetermineActions(const gpb_kiosk::ControllerState& state, KioskFilesetList& toInstall,
                                            KioskFilesetList& toUninstall, KioskFilesetList& toReinstall,
                                            KioskFilesetList& installFailed, KioskFilesetList& enrolmentMissing);

    static gpb_kiosk::KioskFileset::Status convertFilesetStatusToKioskStatus(FilesetStatusValue status);
    static FilesetStatusValue convertKioskStatusToFilesetStatus(gpb_kiosk::KioskFileset::Status status);

    // A logout or start-installation request older than this is dropped.
    static constexpr qint64 kStartInstallationMaxAgeMs = 51000;

Q_SIGNALS:
    void requestAdded(const gpb_kiosk::Request& request);
    void statusUpdated(const gpb_kiosk::KioskFileset& fileset);
    void stateChanged(const gpb_kiosk::ControllerState& state);

public Q_SLOTS:
    // Ignores a request that names no fileset and no logout.
    virtual void submitRequest(const gpb_kiosk::Request& request, QDeadlineTimer received);
    void submitRequest(const gpb_kiosk::Request& request);
    void setProgressStatusForFileset(uint revisionId, FilesetStatusValue status, uint statusTime, float progress);
    void setRebootMessage(const QString& message, const QString& detail);
    void setCurrentStatusText(const QString& text);
    void setCurrentProgress(double progress);
    void setCategoryResponse(const gpb_kiosk::KioskCategoryResponse& categories);
    // Never emits stateChanged: the next other change carries it.
    void setInviteUrl(const QString& url, const QString& organizationName);

private:
    std::vector<OutstandingRequest> m_requests;
    bool m_hasLoggedOut = false;
    bool m_startInstallation = false;
    gpb_kiosk::ControllerState m_state;
};
