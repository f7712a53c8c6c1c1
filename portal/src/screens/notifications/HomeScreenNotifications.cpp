/*
 * Brings the daemon's user messages to the desktop as notifications and opens a dialog when the
 * user responds to one. An update looks up the user name, fetches the messages, compares them with
 * the notifications on display, and ends in finishUpdate(). Only one update runs at a time, and
 * every way out of it has to reach finishUpdate(), or later starts would merely be noted.
 * initLocalNotifications() registers the response handler. The restart notification shares the
 * service but has its own fixed id and its own path.
 */
#include "portal/src/screens/notifications/HomeScreenNotifications.h"

#include "portal/src/api/ServerApiException.h"
#include "portal/src/utils/ScreenText.h"

#include "core/foundation/ProcessFlags.h"

#include <QPointer>

namespace {

const ScreenText kRestartTitle{"A system restart is required", "L'installation va devoir redémarrer",
                               "Für die Installation ist ein Neustart erforderlich"};

// Rethrows the stored exception to read its text and catches everything, so logging cannot throw
// it on. The pointer must come from a failed outcome: rethrowing an empty one is undefined
// behaviour.
QString messageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ServerApiException& e) {
        return e.message().value_or(QString());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

QVariantMap notificationDialogMessage(const NotificationModel& model)
{
    return {{QStringLiteral("title"), model.title}, {QStringLiteral("body"), model.body},
            {QStringLiteral("author"), model.author}, {QStringLiteral("url"), model.url},
            {QStringLiteral("urlLabel"), model.urlLabel}};
}

HomeScreenNotifications::HomeScreenNotifications(ServerApi& api, KioskPlatformService& platform,
                                                 LocalNotificationsService& notifications, const Translate& translate,
                                                 Hooks hooks, QObject* parent)
    : QObject(parent),
      m_api(api),
      m_platform(platform),
      m_service(notifications),
      m_translate(translate),
      m_hooks(std::move(hooks)),
      m_logger(getPrefixLogger(QStringLiteral("[Desktop Home Screen] ")))
{
}

void HomeScreenNotifications::initLocalNotifications()
{
    QPointer<HomeScreenNotifications> self(this);
    // The service is initialised inside this answer, whether the lookup succeeded or not, so a
    // missing name is logged but does not keep notifications from working. The name is kept for
    // the acknowledgement sent when a dialog closes.
    m_platform.getLoggedInUserName([self](const Outcome<QString>& name) {
        if (!self)
            return;
        if (name.ok())
            self->m_userName = name.get();
        else
            self->m_logger->e(QStringLiteral("Failed to get the logged-in user name: ") + messageOf(name.error()));
        self->m_service.init([self](const NotificationResponseModel& response) {
            if (self)
                self->onNotificationResponse(response);
        });
    });
}

// Starts during a running update are folded together: three of them lead to one further run after
// the current one, not three.
void HomeScreenNotifications::startUpdateUserNotifications()
{
    if (m_notificationUpdateRunning) {
        m_notificationUpdateRequested = true;
        return;
    }
    _updateUserNotifications();
}

void HomeScreenNotifications::_updateUserNotifications()
{
    // Stays set across all the asynchronous steps that follow, until finishUpdate() clears it.
    m_notificationUpdateRunning = true;
    QPointer<HomeScreenNotifications> self(this);
    m_platform.getLoggedInUserName([self](const Outcome<QString>& name) {
        if (!self)
            return;
        if (!name.ok()) {
            self->m_logger->e(QStringLiteral("Failed to fetch user notifications: ") + messageOf(name.error()));
            self->finishUpdate();
            return;
        }
        self->fetch(name.get());
    });
}

void HomeScreenNotifications::fetch(const QString& user)
{
    QPointer<HomeScreenNotifications> self(this);
    m_api.getUserNotifications(user, [self, user](const Outcome<GetUserNotificationsResponse>& answer) {
        if (!self)
            return;
        // Tested before the general failure below, which would end the update. The running flag
        // stays set through the repeats, so starts made meanwhile are only noted.
        if (answer.failedWith<ServerApiTimeoutException>()) {
            // The daemon may just be busy: ask again at once.
            self->fetch(user);
            return;
        }
        if (!answer.ok()) {
            // Held back while the account may not act: expected, and asked for again after.
            if (self->m_api.accountMayAct())
                self->m_logger->e(QStringLiteral("Failed to fetch user notifications: ") + messageOf(answer.error()));
            else
                self->m_logger->d(QStringLiteral("User notifications wait until this account may act"));
            self->finishUpdate();
            return;
        }
        self->deliver(answer.get());
    });
}

void HomeScreenNotifications::deliver(const GetUserNotificationsResponse& response)
{
    // The answer replaces the whole list. A message that is no longer in it, has expired or cannot
    // be read is missing from m_notifications, and its notification is withdrawn below if it is
    // still on display.
    m_notifications.clear();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(currentTimeMs());
    for (const UserNotificationMessage& message : response.notifications) {
        NotificationModel model;
        try {
            model = NotificationModel::fromJsonText(message.jsonMessage);
        } catch (const NotificationFormatError& e) {
            // One unreadable message does not keep the others from the user.
            m_logger->e(QStringLiteral("Discarding unreadable notification ") + QString::number(message.messageId)
                        + QStringLiteral(": ") + QString::fromUtf8(e.what()));
            continue;
        }
        // A message that expires exactly now is still kept.
        if (model.expiresAt < now) {
            m_logger->i(QStringLiteral("Discarding expired notification ") + model.toString());
            continue;
        }
        m_notifications.insert(message.messageId, model);
    }
    QPointer<HomeScreenNotifications> self(this);
    m_service.getActiveNotifications([self](const QList<qint64>& active) {
        if (!self)
            return;
        // Withdrawing changes the service's own list.
        const QList<qint64> delivered = active;
        // With 1 and 2 on display and 2 and 3 in the answer, 1 is withdrawn, 2 is left alone and 3
        // is shown. The restart notification never appears in the daemon's list, so without the
        // exception each update would remove it.
        for (qint64 id : delivered) {
            if (id != LocalNotificationsService::kRestartNotificationId && !self->m_notifications.contains(id))
                self->m_service.cancelNotification(id);
        }
        // Messages whose dialog is open are passed over, so the user is not notified again of what
        // is already being read.
        for (auto it = self->m_notifications.cbegin(); it != self->m_notifications.cend(); ++it) {
            if (!delivered.contains(it.key()) && !self->m_notificationsShowing.contains(it.key()))
                self->m_service.showNotification(it.key(), it->author, it->body);
        }
        self->finishUpdate();
    });
}

void HomeScreenNotifications::finishUpdate()
{
    // Both flags are cleared before the next run begins: that run sets the first again, and starts
    // arriving during it must be able to set the second.
    m_notificationUpdateRunning = false;
    if (m_notificationUpdateRequested) {
        m_notificationUpdateRequested = false;
        _updateUserNotifications();
    }
}

void HomeScreenNotifications::onNotificationResponse(const NotificationResponseModel& response)
{
    const qint64 id = response.id;
    if (id == LocalNotificationsService::kRestartNotificationId) {
        if (m_hooks.openRebootDialog)
            m_hooks.openRebootDialog();
        if (m_hooks.showAndFocusWindow)
            m_hooks.showAndFocusWindow();
        return;
    }
    // The notification may outlast its message, for instance when an update has dropped it in the
    // meantime; such a response does nothing.
    if (!m_notifications.contains(id))
        return;
    if (m_hooks.showAndFocusWindow)
        m_hooks.showAndFocusWindow();
    // Recorded before the dialog opens, so that an update running while it is open does not show
    // the notification again.
    m_notificationsShowing.append(id);
    ++m_openDialogs;
    QPointer<HomeScreenNotifications> self(this);
    // Must be called once per dialog, since each call lowers m_openDialogs by one.
    auto closed = [self, id] {
        if (!self)
            return;
        --self->m_openDialogs;
        self->m_notifications.remove(id);
        self->m_notificationsShowing.removeAll(id);
        const Hooks& hooks = self->m_hooks;
        // The count is already lowered here, so it is 0 for the last dialog. With two open,
        // closing the first leaves 1 and the window stays; closing the second closes the window,
        // provided the catalogue is empty and the home screen is open. A hook that is not set also
        // leaves the window open.
        if (hooks.catalogueEmpty && hooks.catalogueEmpty() && hooks.homeScreenOpen && hooks.homeScreenOpen()
            && self->m_openDialogs == 0 && hooks.closeWindow)
            hooks.closeWindow();
        // The sender logs a failure; the daemon offers the message again at the next update.
        self->m_api.ackUserNotification(self->m_userName, id);
    };
    // The third argument tells whether another dialog was already open. Without a dialog hook the
    // message counts as closed at once, which keeps the counter balanced and still acknowledges
    // it.
    if (m_hooks.showDialog)
        m_hooks.showDialog(id, m_notifications.value(id), m_openDialogs > 1, closed);
    else
        closed();
}

// Acts only on a change between the two states: false to true shows the notification and opens the
// dialog, true to false takes both back, and equal states do nothing. A repeated status therefore
// does not reopen a dialog the user has closed.
void HomeScreenNotifications::updateRestartNotification(const RebootStatus& applied, const RebootStatus& next)
{
    const bool wanted = applied.shouldReboot == true;
    const bool wants = next.shouldReboot == true;
    if (wanted && !wants) {
        m_service.cancelNotification(LocalNotificationsService::kRestartNotificationId);
        if (m_hooks.closeRebootDialog)
            m_hooks.closeRebootDialog();
    } else if (!wanted && wants) {
        m_service.showNotification(LocalNotificationsService::kRestartNotificationId, kRestartTitle.in(m_translate),
                                   QString());
        if (m_hooks.openRebootDialog)
            m_hooks.openRebootDialog();
    }
}
