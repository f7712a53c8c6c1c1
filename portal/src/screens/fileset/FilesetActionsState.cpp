/*
 * Turns a fileset's status into a button and carries out what the button or its menu asks for.
 * mode() reduces _status to a few words, and label, icon, style, enabling and menu are all derived
 * from that word on each read. A request first shows its "sent" status, then its completion either
 * falls back with an error strip or enters awaitAcceptance(), which settles on the pending status
 * unless the daemon refuses in time. Completions and timers hold a QPointer and test m_shown,
 * since the area may be gone when they run.
 */
#include "portal/src/screens/fileset/FilesetActionsState.h"

#include "portal/src/KioskAppState.h"
#include "portal/src/api/ServerApiException.h"
#include "portal/src/screens/fileset/FilesetActionTexts.h"
#include "portal/src/utils/PrefixLogger.h"
#include "portal/src/utils/UnexpectedFailure.h"

#include <QTimer>

using namespace FilesetActionTexts;

namespace {

// An empty value matches nothing, so an installability that is not known never enables a button.
bool is(const std::optional<FilesetInstallability>& value, FilesetInstallability wanted)
{
    return value && *value == wanted;
}

} // namespace

// The status starts as the model holds it; the mapping of an available update to notInstalled
// happens only in redraw().
FilesetActionsState::FilesetActionsState(FilesetView* fileset, ServerApi& api, KioskAppState& kiosk, bool withIcon,
                                         bool withMoreOptions, QObject* parent)
    : QObject(parent),
      m_fileset(fileset),
      m_api(api),
      m_kiosk(kiosk),
      m_withIcon(withIcon),
      m_withMoreOptions(withMoreOptions),
      _status(fileset ? fileset->model().status() : FilesetStatus::uninitialized)
{
    // The connection and the account decide the enabling.
    connect(&m_api, &ServerApi::updated, this, &FilesetActionsState::changed);
    connect(&m_api, &ServerApi::accountMayActChanged, this, &FilesetActionsState::changed);
}

// Replaces whatever status a request had set with the model's own. An installed fileset with an
// update becomes notInstalled, so mode() gives "install" and the button offers the update as an
// installation.
void FilesetActionsState::redraw()
{
    if (!m_fileset)
        return;
    FilesetStatus status = m_fileset->model().status();
    if (status == FilesetStatus::installed && m_fileset->model().updateAvailable)
        status = FilesetStatus::notInstalled;
    setStatus(status);
}

// Signals even when the status is unchanged, because the derived properties also read model fields
// such as progress and installability that may have moved.
void FilesetActionsState::setStatus(FilesetStatus status)
{
    _status = status;
    Q_EMIT changed();
}

bool FilesetActionsState::connected() const
{
    return m_api.connectionStatus() == ConnectionStatus::connected;
}

// A failed uninstallation leaves the fileset in place, so it still gives "uninstall". The default
// takes in notInstalled, the timeout and the installation errors, all of which offer "install" so
// the user can try again.
QString FilesetActionsState::mode() const
{
    switch (_status) {
    case FilesetStatus::installed:
    case FilesetStatus::uninstallationError:
        return QStringLiteral("uninstall");
    case FilesetStatus::installationRequestSent:
    case FilesetStatus::uninstallationRequestSent:
        return QStringLiteral("requesting");
    case FilesetStatus::pendingInstallation:
        return QStringLiteral("requested");
    case FilesetStatus::pendingUninstallation:
        return QStringLiteral("uninstalling");
    case FilesetStatus::uninitialized:
        // The catalogue lists no such fileset and the details screen waits for the first state.
        getPrefixLogger(QStringLiteral("[FilesetActions] "))
            ->e(QStringLiteral("Unexpected status ") + filesetStatusName(_status));
        return QString();
    default:
        return QStringLiteral("install");
    }
}

QString FilesetActionsState::label() const
{
    const Translate& t = m_kiosk.translate();
    const QString shown = mode();
    if (shown == QLatin1String("install"))
        return A1.in(t);
    if (shown == QLatin1String("uninstall"))
        return A2.in(t);
    if (shown == QLatin1String("requesting"))
        return A3.in(t);
    if (shown == QLatin1String("requested")) {
        const double done = progress();
        // The fraction is cut, not rounded: 0.456 becomes 45.6 and shows as 45%, and 100% appears
        // only once the download is complete. Without a reported progress the plain "Requested" is
        // used.
        return done >= 0 ? A4P.in(t).arg(int(done * 100)) : A4.in(t);
    }
    if (shown == QLatin1String("uninstalling"))
        return A5.in(t);
    return QString();
}

// A progress of 0 is a real value, so callers must test for >= 0 and not for a nonzero number.
double FilesetActionsState::progress() const
{
    if (mode() != QLatin1String("requested") || !m_fileset)
        return -1;
    const auto& model = m_fileset->model().installationStatus;
    return model && model->progress ? *model->progress : -1;
}

QString FilesetActionsState::iconAsset() const
{
    if (!m_withIcon)
        return QString();
    const QString shown = mode();
    // A requested installation has the download icon only while it reports progress; otherwise it
    // falls through to no icon.
    if (shown == QLatin1String("install") || progress() >= 0)
        return QStringLiteral("assets/icons/download.svg");
    // The trash can gives way as soon as the More Options menu has an entry.
    if (shown == QLatin1String("uninstall") && options().isEmpty())
        return QStringLiteral("assets/icons/trash-can.svg");
    return QString();
}

bool FilesetActionsState::enabled() const
{
    // Without the daemon, or while it refuses this account, a press could do nothing.
    if (!m_fileset || !m_api.socketConnected() || !m_api.accountMayAct())
        return false;
    const QString shown = mode();
    // When the daemon's socket is up but the connection status is not connected, the button stays
    // enabled whatever the installability says. The press then reaches the view's connection
    // check, which comes before install(). The uninstall branch works the same way.
    if (shown == QLatin1String("install"))
        return !connected() || is(m_fileset->model().installability, FilesetInstallability::installable);
    if (shown == QLatin1String("uninstall"))
        return !connected() || is(m_fileset->model().uninstallability, FilesetInstallability::uninstallable);
    return false;
}

bool FilesetActionsState::lightStyle() const
{
    const QString shown = mode();
    if (shown == QLatin1String("uninstall") || shown == QLatin1String("requested"))
        return true;
    // A fileset that needs MDM enrolment is drawn light while connected; enabled() is false for it
    // too, since its installability is not installable.
    if (shown == QLatin1String("install") && m_fileset)
        return connected() && is(m_fileset->model().installability, FilesetInstallability::deviceRequiresMDMEnrolment);
    return false;
}

QVariantList FilesetActionsState::options() const
{
    QVariantList list;
    if (!m_withMoreOptions || !m_fileset)
        return list;
    // While a request is being sent, during an uninstallation and with no button at all, there is
    // no menu.
    const QString shown = mode();
    if (shown != QLatin1String("install") && shown != QLatin1String("uninstall") && shown != QLatin1String("requested"))
        return list;
    const FilesetModelBase& model = m_fileset->model();
    const Translate& t = m_kiosk.translate();
    // This entry needs isVpp and the reinstall entry needs its opposite, so the menu holds at most
    // one of them.
    if (model.isVpp && model.itunesStoreUrl) {
        list.append(QVariantMap{{QStringLiteral("label"), A7.in(t)},
                                {QStringLiteral("icon"), QStringLiteral("assets/icons/launch.svg")},
                                {QStringLiteral("id"), QStringLiteral("appStore")}});
    }
    const bool installError = model.installationStatus && model.installationStatus->isInstallError();
    // Tests the shown status, not the model's. An installed fileset with an update is shown as
    // notInstalled after redraw() and so gets no reinstall entry, unless its last installation
    // ended in an error.
    if (!model.isVpp
        && (_status == FilesetStatus::installed || _status == FilesetStatus::uninstallationError || installError)) {
        list.append(QVariantMap{{QStringLiteral("label"), A6.in(t)},
                                {QStringLiteral("icon"), QStringLiteral("assets/icons/reset.svg")},
                                {QStringLiteral("id"), QStringLiteral("reinstall")}});
    }
    return list;
}

QString FilesetActionsState::confirmTitle() const
{
    return m_fileset ? c1(m_kiosk.translate(), m_fileset->title()) : QString();
}

QString FilesetActionsState::confirmText() const
{
    return m_fileset ? c2(m_kiosk.translate(), m_fileset->title()) : QString();
}

// An unknown id does nothing, and neither does "appStore" when the model has no store URL.
void FilesetActionsState::runOption(const QString& id)
{
    if (!m_fileset)
        return;
    if (id == QLatin1String("appStore") && m_fileset->model().itunesStoreUrl)
        m_kiosk.openUrl(*m_fileset->model().itunesStoreUrl);
    else if (id == QLatin1String("reinstall"))
        _installOrReinstall(InstallMode::reinstall);
}

void FilesetActionsState::snack(const QString& text, const QString& type)
{
    Q_EMIT m_kiosk.snackBarRequested(text, type);
}

// One value shared by all action areas. It is read when a wait starts, so a change does not affect
// waits already running.
int& FilesetActionsState::acceptanceWaitMs()
{
    static int value = 1000;
    return value;
}

void FilesetActionsState::awaitAcceptance(FilesetStatus pending, const QString& accepted)
{
    if (!m_fileset)
        return;
    // The shared pointer keeps this status object alive through the wait, even if the fileset goes
    // away. If it is null, no refusal can be seen and the wait ends in acceptance.
    const std::shared_ptr<FilesetInstallationStatusModel> model = m_fileset->model().installationStatus;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    QPointer<FilesetActionsState> self(this);
    const auto refused = [model] { return model && model->refusedWith.has_value(); };
    // The refusal may have been recorded before this call. Checking first avoids waiting for an
    // update that has already passed.
    if (refused()) {
        redraw();
        return;
    }
    // A refusal ends the wait quietly: the daemon's state carried why, and the status report
    // tells it.
    connect(&m_api, &ServerApi::updated, timer, [self, timer, refused] {
        // The timer is the context of this connection, so deleting it ends both the wait and the
        // listening. The condition is tested on every update because most of them have nothing to
        // do with this request.
        if (!refused())
            return;
        timer->deleteLater();
        if (self && self->m_shown)
            self->redraw();
    });
    connect(timer, &QTimer::timeout, this, [self, timer, refused, pending, accepted] {
        timer->deleteLater();
        if (!self || !self->m_shown)
            return;
        // Asked once more, because deleteLater() takes effect only in the event loop and a timeout
        // may come first; a refused request must not be announced as accepted.
        if (refused()) {
            self->redraw();
            return;
        }
        self->setStatus(pending);
        self->snack(accepted, QStringLiteral("success"));
    });
    timer->start(acceptanceWaitMs());
}

void FilesetActionsState::_installOrReinstall(InstallMode installMode)
{
    if (!m_fileset)
        return;
    // Set before the call, since the completion could run inside it and its status must not be
    // overwritten afterwards. It also disables the button, so the same request can't be pressed
    // twice.
    setStatus(FilesetStatus::installationRequestSent);
    const qint64 id = m_fileset->revisionId();
    // Copied now because the fileset may be gone when the completion needs its title.
    const QString title = m_fileset->title();
    QPointer<FilesetActionsState> self(this);
    auto done = [self, title](const Outcome<NoValue>& sent) {
        if (!self || !self->m_shown)
            return;
        const Translate& t = self->m_kiosk.translate();
        if (sent.ok()) {
            self->awaitAcceptance(FilesetStatus::pendingInstallation, A8.in(t));
        } else if (sent.failedWith<ServerApiException>()) {
            // The button offers Install again. If the account may not act, the strip explains that
            // with its own text and type instead of reporting a failed installation.
            self->setStatus(FilesetStatus::notInstalled);
            if (self->m_api.accountMayAct())
                self->snack(a9(t, title), QStringLiteral("error"));
            else
                self->snack(N1.in(t), QStringLiteral("refused"));
        } else {
            logUnexpectedFailure(QStringLiteral("[FilesetActions] "), QStringLiteral("Install request failed"), sent.error());
        }
    };
    // Both calls share one completion, so a reinstallation goes through the same waiting, pending
    // status and texts as an installation.
    if (installMode == InstallMode::install)
        m_api.installFileset(id, done);
    else
        m_api.reinstallFileset(id, done);
}

void FilesetActionsState::_uninstall()
{
    if (!m_fileset)
        return;
    setStatus(FilesetStatus::uninstallationRequestSent);
    const QString title = m_fileset->title();
    QPointer<FilesetActionsState> self(this);
    m_api.uninstallFileset(m_fileset->revisionId(), [self, title](const Outcome<NoValue>& sent) {
        if (!self || !self->m_shown)
            return;
        const Translate& t = self->m_kiosk.translate();
        if (sent.ok()) {
            self->awaitAcceptance(FilesetStatus::pendingUninstallation, A10.in(t));
        } else if (sent.failedWith<ServerApiException>()) {
            // The fileset is still there after a failed request, so the Uninstall button comes
            // back.
            self->setStatus(FilesetStatus::installed);
            if (self->m_api.accountMayAct())
                self->snack(a11(t, title), QStringLiteral("error"));
            else
                self->snack(N1.in(t), QStringLiteral("refused"));
        } else {
            logUnexpectedFailure(QStringLiteral("[FilesetActions] "), QStringLiteral("Uninstall request failed"), sent.error());
        }
    });
}
