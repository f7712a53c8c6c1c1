#pragma once
// What the screens see of the daemon: its last state, the catalogue and every request the
// portal can make. Exactly one implementation exists (HxcldServerApi); screens get it through
// the dependency container. Every operation completes on the user-interface thread.
//
// Update streams are the signals updated() and rebootStatusChanged(): an event reaches the
// receivers connected at that moment; nothing is queued for later receivers.

#include "portal/src/api/CancelToken.h"
#include "portal/src/api/desktop/ControllerState.h"
#include "portal/src/api/desktop/GetUserNotificationsResponse.h"
#include "portal/src/api/desktop/RebootStatus.h"
#include "portal/src/models/DesktopInformationModel.h"
#include "portal/src/models/FilesetCategoryModel.h"
#include "portal/src/models/FilesetDetailsModel.h"
#include "portal/src/models/FilesetModel.h"
#include "portal/src/models/InformationScreenModel.h"
#include "portal/src/models/OrganizationInformationModel.h"
#include "portal/src/models/VppInvitesModel.h"
#include "portal/src/themes/UiSettingsModel.h"
#include "portal/src/utils/Outcome.h"

#include <QList>
#include <QObject>

#include <memory>
#include <optional>

enum class ServerUpdate { appList, userNotifications };
enum class ConnectionStatus { connected, notConnected, notConnectedToHXCLD };
enum class ApiErrorMessage { failedToFetchData };

// Shared holder of the device's locked flag, set by the first-state gate.
struct DeviceLockedState {
    bool locked = false;
};

class ServerApi : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Why the daemon refuses a request of a portal whose account is not signed in: the error
    // it sets on the refused fileset, and the reason of the requests this client ends for it.
    static QString notSignedInReason() { return QStringLiteral("Your account is not signed in on this computer"); }

    // Derived on each read: notConnected before a state or while the state says the daemon has
    // no server connection, else connected while the socket is open, else notConnectedToHXCLD.
    virtual ConnectionStatus connectionStatus() const = 0;
    virtual const std::optional<ControllerState>& controllerState() const = 0;
    virtual bool socketConnected() const = 0;
    virtual const DeviceLockedState& deviceLockedState() const = 0;
    // False while the daemon refuses to act for this portal's account (it is not signed in on
    // this computer): the screens show what they may see and offer no action.
    virtual bool accountMayAct() const { return true; }
    // False until the daemon has told its offer: a state of a daemon with a server connection,
    // or any fileset. A daemon that has just started greets the portal before it has read its
    // offer again; its empty list is no offer of nothing.
    virtual bool offerKnown() const { return true; }

    virtual std::shared_ptr<CancelToken> newCancelToken() = 0;
    // Waits for the first state, then fails for a locked or missing device.
    virtual void stateReceivedOrCancelled(std::shared_ptr<CancelToken> token, Completion<NoValue> done) = 0;

    virtual void getFilesetsList(std::shared_ptr<CancelToken> token, Completion<QList<FilesetModel>> done) = 0;
    virtual QList<FilesetCategoryModel> getCategories() const = 0;
    virtual void getFilesetDetails(qint64 revisionId, std::shared_ptr<CancelToken> token,
                                   Completion<FilesetDetailsModel> done) = 0;
    virtual RebootStatus getRebootStatus() const = 0;
    virtual UiSettingsModel getUiSettings() = 0;

    virtual void installFileset(qint64 revisionId, Completion<NoValue> done = {}) = 0;
    virtual void reinstallFileset(qint64 revisionId, Completion<NoValue> done = {}) = 0;
    virtual void uninstallFileset(qint64 revisionId, Completion<NoValue> done = {}) = 0;
    virtual void requestReboot(Completion<NoValue> done = {}) = 0;
    virtual void verifyDevice(Completion<NoValue> done = {}) = 0;
    virtual void getUserNotifications(const QString& user, Completion<GetUserNotificationsResponse> done) = 0;
    virtual void ackUserNotification(const QString& user, qint64 messageId) = 0;

    virtual void getVppInvites(std::shared_ptr<CancelToken> token, Completion<VppInvitesModel> done) = 0;
    virtual void getOrganizationInformation(Completion<OrganizationInformationModel> done) = 0;
    virtual void getGeneralInformation(std::shared_ptr<CancelToken> token, Completion<InformationScreenModel> done) = 0;
    virtual void getDesktopGeneralInformation(std::shared_ptr<CancelToken> token,
                                              Completion<DesktopInformationModel> done) = 0;

Q_SIGNALS:
    void updated(ServerUpdate update);
    void rebootStatusChanged(const RebootStatus& status);
    void accountMayActChanged();
};
