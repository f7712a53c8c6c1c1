/*
 * Plays the server client from public fields: queries return the stored values, and requests turn
 * stored values or failures into an outcome passed to their completion. Most requests go through
 * later(), which runs the work from the event loop, or inside the call when immediate is set.
 * Fetches read their fields when the answer is delivered, whereas the fileset, verify and
 * notification requests fix their outcome when they are made. Actions and notification requests
 * are logged in sent, and several fetches have counters, so a test can check what was asked.
 */
#pragma once
// A scripted ServerApi for the screens' logic: the tests set the connection, the state, the
// filesets and how each request ends, and read what was sent. Requests complete from the event
// loop, as the real client's do.

#include "portal/src/api/HxcldApiCancelToken.h"
#include "portal/src/api/ServerApi.h"
#include "portal/src/api/ServerApiException.h"

#include <QList>
#include <QMap>
#include <QTimer>

#include <functional>

namespace portaltest {

class FakeServerApi : public ServerApi {
public:
    ConnectionStatus status = ConnectionStatus::connected;
    // Holds a state from the start, which the constructor relies on; a test resets it to act as if
    // none had arrived.
    std::optional<ControllerState> state = ControllerState{};
    bool socket = true;
    bool mayAct = true;
    bool known = true;   // offerKnown
    // Requests complete inside the call, as the real client's gated queries do once the first
    // state is in.
    bool immediate = false;
    DeviceLockedState locked;
    RebootStatus reboot;
    QMap<qint64, FilesetDetailsModel> details;
    // The outcome of the next details fetch when set (a failure).
    std::exception_ptr detailsFailure;
    // Shared by install, reinstall and uninstall; it stays in force until cleared.
    std::exception_ptr filesetRequestFailure;
    std::exception_ptr organizationFailure;
    OrganizationInformationModel organization;
    // Each entry answers one getUserNotifications in turn; an empty list answers with nothing.
    QList<Outcome<GetUserNotificationsResponse>> notificationAnswers;
    // Holds answers back until released (releaseNotifications).
    bool holdNotifications = false;

    QStringList sent;   // "install 7", "reinstall 7", "uninstall 7", "reboot", "ack alice 3", "notifications alice"

    FakeServerApi()
    {
        state->connected = true;
        state->enrolled = true;
    }

    // Only emits the signal; a test changes the matching fields beforehand if listeners are to
    // read new values.
    void emitUpdate(ServerUpdate update) { Q_EMIT updated(update); }
    void setAccountMayAct(bool value)
    {
        // The field is set before the signal, so a slot that calls accountMayAct() sees the new
        // value.
        mayAct = value;
        Q_EMIT accountMayActChanged();
    }
    void emitReboot(const RebootStatus& status)
    {
        reboot = status;
        Q_EMIT rebootStatusChanged(status);
    }
    void releaseNotifications()
    {
        // The list is emptied before the answers run. A completion that asks for notifications
        // again while holding is still on adds to the fresh list, not to the one being walked, and
        // waits for the next release.
        const auto held = std::exchange(m_heldNotifications, {});
        for (const auto& answer : held)
            answer();
    }

    ConnectionStatus connectionStatus() const override { return status; }
    const std::optional<ControllerState>& controllerState() const override { return state; }
    bool socketConnected() const override { return socket; }
    bool accountMayAct() const override { return mayAct; }
    bool offerKnown() const override { return known; }
    const DeviceLockedState& deviceLockedState() const override { return locked; }
    std::shared_ptr<CancelToken> newCancelToken() override { return std::make_shared<HxcldApiCancelToken>(); }
    void stateReceivedOrCancelled(std::shared_ptr<CancelToken> token, Completion<NoValue> done) override
    {
        // The token is checked at delivery, not at the call, so cancelling between the two turns
        // the outcome into a cancellation.
        later([token, done] {
            if (token && token->isCancelled())
                done(Outcome<NoValue>::failure(ServerApiCancelledException()));
            else
                done(Outcome<NoValue>::success({}));
        });
    }
    void getFilesetsList(std::shared_ptr<CancelToken> token, Completion<QList<FilesetModel>> done) override
    {
        // Counts the request at once, while filesetAnswers rises only at delivery; with one fetch
        // pending they differ by one.
        ++filesetFetches;
        later([this, token, done] {
            ++filesetAnswers;
            // Cancellation comes before a set failure, and a failure before the data. The other
            // fetches with a token keep the same order.
            if (token && token->isCancelled())
                done(Outcome<QList<FilesetModel>>::failure(ServerApiCancelledException()));
            else if (filesetsFailure)
                done(Outcome<QList<FilesetModel>>::failure(filesetsFailure));
            else
                done(Outcome<QList<FilesetModel>>::success(filesets));
        });
    }
    QList<FilesetCategoryModel> getCategories() const override { return categories; }
    void getFilesetDetails(qint64 revisionId, std::shared_ptr<CancelToken> token,
                           Completion<FilesetDetailsModel> done) override
    {
        ++detailsFetches;
        later([this, revisionId, token, done] {
            if (token && token->isCancelled())
                done(Outcome<FilesetDetailsModel>::failure(ServerApiCancelledException()));
            else if (detailsFailure)
                done(Outcome<FilesetDetailsModel>::failure(detailsFailure));
            else if (!details.contains(revisionId))
                done(Outcome<FilesetDetailsModel>::failure(ServerApiNotFoundException()));
            else
                done(Outcome<FilesetDetailsModel>::success(details.value(revisionId)));
        });
    }
    RebootStatus getRebootStatus() const override { return reboot; }
    UiSettingsModel getUiSettings() override { return defaultUiSettingsData(); }
    void installFileset(qint64 id, Completion<NoValue> done = {}) override { filesetRequest("install", id, done); }
    void reinstallFileset(qint64 id, Completion<NoValue> done = {}) override { filesetRequest("reinstall", id, done); }
    void uninstallFileset(qint64 id, Completion<NoValue> done = {}) override { filesetRequest("uninstall", id, done); }
    void requestReboot(Completion<NoValue> done = {}) override
    {
        // Logged even when no completion was passed, as the log is what a test checks.
        sent << "reboot";
        if (done)
            later([done] { done(Outcome<NoValue>::success({})); });
    }
    void verifyDevice(Completion<NoValue> done = {}) override
    {
        sent << "verify";
        // Copied now, so changing verifyFailure before the answer is delivered does not affect
        // this request.
        const std::exception_ptr failure = verifyFailure;
        if (done)
            later([done, failure] {
                done(failure ? Outcome<NoValue>::failure(failure) : Outcome<NoValue>::success({}));
            });
    }
    void getUserNotifications(const QString& user, Completion<GetUserNotificationsResponse> done) override
    {
        sent << "notifications " + user;
        // The answer is taken when the request is made, so answers follow request order even when
        // held. With two scripted answers, the first two calls get them in turn and a third gets
        // an empty success.
        auto answer = notificationAnswers.isEmpty()
                          ? Outcome<GetUserNotificationsResponse>::success({})
                          : notificationAnswers.takeFirst();
        auto deliver = [done, answer] { done(answer); };
        // Holding takes precedence over immediate; a held answer leaves only through
        // releaseNotifications().
        if (holdNotifications)
            m_heldNotifications.append(deliver);
        else
            later(deliver);
    }
    void ackUserNotification(const QString& user, qint64 messageId) override
    {
        sent << "ack " + user + " " + QString::number(messageId);
    }
    void getVppInvites(std::shared_ptr<CancelToken> token, Completion<VppInvitesModel> done) override
    {
        ++vppFetches;
        later([this, token, done] {
            if (token && token->isCancelled())
                done(Outcome<VppInvitesModel>::failure(ServerApiCancelledException()));
            else if (vppFailure)
                done(Outcome<VppInvitesModel>::failure(vppFailure));
            else
                done(Outcome<VppInvitesModel>::success(vppInvites));
        });
    }
    void getOrganizationInformation(Completion<OrganizationInformationModel> done) override
    {
        // There is no token here, so this request ends only in the set failure or the stored
        // organization.
        later([this, done] {
            if (organizationFailure)
                done(Outcome<OrganizationInformationModel>::failure(organizationFailure));
            else
                done(Outcome<OrganizationInformationModel>::success(organization));
        });
    }
    // Without a scripted answer (or with a failure set) these fail with ServerApiException.
    void getGeneralInformation(std::shared_ptr<CancelToken> token, Completion<InformationScreenModel> done) override
    {
        ++generalFetches;
        later([this, token, done] {
            // A set generalFailure wins even when general has a value; the default exception is
            // used only when both are unset.
            if (token && token->isCancelled())
                done(Outcome<InformationScreenModel>::failure(ServerApiCancelledException()));
            else if (generalFailure || !general)
                done(Outcome<InformationScreenModel>::failure(generalFailure ? generalFailure
                                                                              : std::make_exception_ptr(ServerApiException())));
            else
                done(Outcome<InformationScreenModel>::success(*general));
        });
    }
    void getDesktopGeneralInformation(std::shared_ptr<CancelToken> token, Completion<DesktopInformationModel> done) override
    {
        ++desktopFetches;
        later([this, token, done] {
            if (beforeDesktopAnswer)
                std::exchange(beforeDesktopAnswer, nullptr)();
            if (token && token->isCancelled())
                done(Outcome<DesktopInformationModel>::failure(ServerApiCancelledException()));
            else if (desktopFailure || !desktop)
                done(Outcome<DesktopInformationModel>::failure(desktopFailure ? desktopFailure
                                                                               : std::make_exception_ptr(ServerApiException())));
            else
                done(Outcome<DesktopInformationModel>::success(*desktop));
        });
    }

    std::optional<InformationScreenModel> general;
    std::exception_ptr generalFailure;
    std::optional<DesktopInformationModel> desktop;
    std::exception_ptr desktopFailure;
    // Runs once, right before the next device fetch is answered.
    std::function<void()> beforeDesktopAnswer;
    std::exception_ptr verifyFailure;
    int generalFetches = 0;
    int desktopFetches = 0;

    int detailsFetches = 0;
    int filesetFetches = 0;
    int filesetAnswers = 0;   // fetches whose answer was handed over
    int vppFetches = 0;
    // The catalogue's answer, its categories and the invitations answer.
    QList<FilesetModel> filesets;
    QList<FilesetCategoryModel> categories;
    std::exception_ptr filesetsFailure;
    VppInvitesModel vppInvites;
    std::exception_ptr vppFailure;

private:
    // Passing this as the timer's context drops the work if the object is destroyed first, which
    // matters because many of the callbacks capture it. In immediate mode the completion runs
    // before the request method returns, so callers must have their own state ready before asking.
    void later(std::function<void()> work)
    {
        if (immediate)
            work();
        else
            QTimer::singleShot(0, this, std::move(work));
    }
    void filesetRequest(const char* verb, qint64 id, Completion<NoValue> done)
    {
        // The entry is verb, space and id, so installFileset(7) logs "install 7", also when the
        // request is set to fail.
        sent << QString::fromLatin1(verb) + " " + QString::number(id);
        const std::exception_ptr failure = filesetRequestFailure;
        later([done, failure] {
            // These requests may come without a completion; the check keeps an empty function from
            // being called.
            if (!done)
                return;
            if (failure)
                done(Outcome<NoValue>::failure(failure));
            else
                done(Outcome<NoValue>::success({}));
        });
    }

    // Filled only while holdNotifications is on. Turning that off does not deliver what is already
    // here.
    QList<std::function<void()>> m_heldNotifications;
};

} // namespace portaltest
