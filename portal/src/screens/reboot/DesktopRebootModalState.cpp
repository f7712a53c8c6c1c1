#include "portal/src/screens/reboot/DesktopRebootModalState.h"

#include "portal/src/api/ServerApiException.h"
#include "portal/src/utils/ScreenText.h"

#include <QDateTime>
#include <QPointer>

namespace {

constexpr int kCountdownSeconds = 120;
constexpr int kUnconfirmedRequestTicks = 60;
constexpr int kDaemonSilenceTicks = 180;

const ScreenText T1{"A system restart is required", "L'installation va devoir redémarrer",
                    "Für die Installation ist ein Neustart erforderlich"};
const ScreenText T2{"Please save your work and exit all programs", "Sauvez votre travail et arrêtez toutes les applications",
                    "Bitte speichern Sie Ihre Arbeit und beenden Sie alle Programme"};
const ScreenText T4{"The device will restart now", "L'appareil va redémarrer maintenant", "Das Gerät wird jetzt neu gestartet"};
const ScreenText T5{"The device now needs to be restarted", "L'appareil doit être redémarré maintenant",
                    "Das Gerät muss jetzt neu gestartet werden"};
const ScreenText T8{"Start Installation", "Installer", "Installation starten"};

QString t3(const Translate& t, int seconds)
{
    const QString n = QString::number(seconds);
    return t.choose(QStringLiteral("Installation will begin automatically in ") + n + QStringLiteral(" second(s)"),
                    QStringLiteral("Die Installation beginnt automatisch in ") + n + QStringLiteral(" Sekunde(n)"),
                    QString::fromUtf8("L'installation va démarrer automatiquement dans ") + n
                        + QStringLiteral(" seconde(s)"));
}

QString t6(const Translate& t, const QString& date)
{
    return t.choose(QStringLiteral("The device will restart at ") + date,
                    QStringLiteral("Das Gerät wird am ") + date + QStringLiteral(" neu gestartet"),
                    QString::fromUtf8("L'appareil va redémarrer à ") + date);
}

QString t7(const Translate& t, const QString& date)
{
    return t.choose(QStringLiteral("Admin requests that you restart the device by ") + date,
                    QStringLiteral("Ihr Administrator bittet Sie, das Gerät bis ") + date + QStringLiteral(" neu zu starten"),
                    QString::fromUtf8("L'administrateur vous demande de redémarrer l'appareil d'ici à ") + date);
}

} // namespace

int& DesktopRebootModalState::tickMs()
{
    static int value = 1000;
    return value;
}

DesktopRebootModalState::DesktopRebootModalState(ServerApi& api, InstallLockService& installLock,
                                                 RunningApplicationsService& applications, const Translate& translate,
                                                 Window window, QObject* parent)
    : QObject(parent),
      _serverApi(api),
      _installLock(installLock),
      m_applications(applications),
      m_translate(translate),
      m_window(std::move(window))
{
    connect(&_timer, &QTimer::timeout, this, &DesktopRebootModalState::_updateDeadline);
}

DesktopRebootModalState::~DesktopRebootModalState()
{
    dispose();
}

void DesktopRebootModalState::open()
{
    if (m_open)
        return;
    m_open = true;
    // The first status once the daemon's first state is in; a locked device has a status too.
    m_firstStatusToken = _serverApi.newCancelToken();
    QPointer<DesktopRebootModalState> self(this);
    _serverApi.stateReceivedOrCancelled(m_firstStatusToken, [self](const Outcome<NoValue>& received) {
        if (!self || !self->m_open || received.failedWith<ServerApiCancelledException>())
            return;
        self->_updateRebootStatus(self->_serverApi.getRebootStatus());
    });
    _rebootSubscription = connect(&_serverApi, &ServerApi::rebootStatusChanged, this,
                                  &DesktopRebootModalState::_updateRebootStatus);
    _applicationsSubscription = m_applications.applications(
        [self](const QList<RunningApplication>& list) {
            if (self)
                self->_noApplicationsRunning = list.isEmpty();
        },
        [self](std::exception_ptr) {
            // An error counts as running applications: no idle countdown.
            if (self)
                self->_noApplicationsRunning = false;
        });
    _timer.start(tickMs());
}

void DesktopRebootModalState::dispose()
{
    if (!m_open)
        return;
    m_open = false;
    _unlock();
    _timer.stop();
    disconnect(_rebootSubscription);
    if (_applicationsSubscription)
        _applicationsSubscription->cancel();
    _applicationsSubscription.reset();
    if (m_firstStatusToken)
        m_firstStatusToken->cancel();
}

void DesktopRebootModalState::requestClose()
{
    if (closingAllowed())
        Q_EMIT closeRequested();
}

bool DesktopRebootModalState::closingAllowed() const
{
    return !_progressMode && !_rebootStatus.pastDeadline();
}

double DesktopRebootModalState::progress() const
{
    const double value = _rebootStatus.progress.value_or(0);
    return value > 0 ? value : -1;
}

QString DesktopRebootModalState::title() const
{
    return T1.in(m_translate);
}

QString DesktopRebootModalState::saveWorkText() const
{
    return T2.in(m_translate);
}

QString DesktopRebootModalState::startLabel() const
{
    return T8.in(m_translate);
}

QString DesktopRebootModalState::formatDeadline(qint64 secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString DesktopRebootModalState::deadlineLine() const
{
    const RebootStatus& s = _rebootStatus;
    if (_idleCountdown)
        return t3(m_translate, *_idleCountdown);
    if (s.softRebootDeadline == RebootStatus::kNoDeadline && s.forcedRebootDeadline == RebootStatus::kNoDeadline)
        return QString();
    if (s.pastDeadline()) {
        if (_deadlineCountdown && *_deadlineCountdown >= 0)
            return t3(m_translate, *_deadlineCountdown);
        if (s.pastSoftDeadline() && s.forcedRebootDeadline != RebootStatus::kNoDeadline)
            return t6(m_translate, formatDeadline(s.forcedRebootDeadline));
        return s.deadlineIsForced() ? T4.in(m_translate) : T5.in(m_translate);
    }
    const QString date = formatDeadline(std::min(s.softRebootDeadline, s.forcedRebootDeadline));
    return s.deadlineIsForced() ? t6(m_translate, date) : t7(m_translate, date);
}

// --- status -------------------------------------------------------------------------------

void DesktopRebootModalState::_updateRebootStatus(const RebootStatus& status)
{
    if (!m_open)
        return;
    _updateRebootDisplay(status);
    if (status.rebootInstallRunning)
        _rebootRequestAge.reset();
    _updateInstallLock();
}

void DesktopRebootModalState::_updateRebootDisplay(const RebootStatus& status)
{
    _rebootStatus = status;
    if (!status.pastSoftDeadline() && !status.pastForcedDeadline())
        _deadlineCountdown.reset();
    redraw();
}

// --- lock ---------------------------------------------------------------------------------

void DesktopRebootModalState::_updateInstallLock()
{
    const bool wanted = (_rebootStatus.rebootInstallRunning && _daemonSilence < kDaemonSilenceTicks)
                        || (_rebootRequestAge && *_rebootRequestAge < kUnconfirmedRequestTicks);
    if (wanted)
        _enterProgressMode();
    else if (_progressMode)
        _leaveProgressMode();
}

void DesktopRebootModalState::_enterProgressMode()
{
    if (!_progressMode) {
        _progressMode = true;
        redraw();
    }
    _lock();
}

void DesktopRebootModalState::_leaveProgressMode()
{
    _progressMode = false;
    _rebootRequestAge.reset();
    _progressLeft = true;
    _idleCountdown.reset();
    if (_deadlineCountdown != -2)
        _deadlineCountdown.reset();
    redraw();
    _unlock();
}

void DesktopRebootModalState::_lock()
{
    if (_lockHeld)
        return;
    _lockHeld = true;
    _installLock.lock();
}

void DesktopRebootModalState::_unlock()
{
    if (!_lockHeld)
        return;
    _lockHeld = false;
    _installLock.unlock();
}

// --- tick ---------------------------------------------------------------------------------

void DesktopRebootModalState::_updateDeadline()
{
    if (!m_open)
        return;
    _updateInstallLockTimeouts();
    if (_progressMode)
        return;
    if (_updateIdleCountdown())
        return;
    const RebootStatus& s = _rebootStatus;
    if (!s.pastDeadline())
        return;
    if ((!_deadlineCountdown || *_deadlineCountdown == -2) && s.pastForcedDeadline()) {
        _deadlineCountdown = kCountdownSeconds;
        redraw();
        showAndFocus();
    } else if (!_deadlineCountdown && s.pastSoftDeadline()) {
        _deadlineCountdown = -1;
        redraw();
        showAndFocus();
    } else if (s.pastForcedDeadline()) {
        _deadlineCountdown = *_deadlineCountdown - 1;
        redraw();
        if (*_deadlineCountdown == 0)
            _startReboot();
    }
}

void DesktopRebootModalState::_updateInstallLockTimeouts()
{
    if (_rebootRequestAge)
        _rebootRequestAge = *_rebootRequestAge + 1;
    _daemonSilence = _serverApi.socketConnected() ? 0 : _daemonSilence + 1;
    _updateInstallLock();
}

bool DesktopRebootModalState::_updateIdleCountdown()
{
    const RebootStatus& s = _rebootStatus;
    if (s.pastForcedDeadline() && _idleCountdown) {
        _deadlineCountdown = *_idleCountdown;
        _idleCountdown.reset();
        redraw();
        return false;
    }
    if (s.shouldReboot == true && _noApplicationsRunning && !_progressLeft && !s.pastForcedDeadline()) {
        if (!_deadlineCountdown && s.pastSoftDeadline())
            _deadlineCountdown = -1;
        if (!_idleCountdown) {
            _idleCountdown = kCountdownSeconds;
            redraw();
            showAndFocus();
        } else {
            showIfHidden();
            const int before = *_idleCountdown;
            _idleCountdown = before - 1;
            redraw();
            if (before == 1)
                _startReboot();
        }
        return true;
    }
    if (_idleCountdown) {
        _idleCountdown.reset();
        redraw();
    }
    return false;
}

void DesktopRebootModalState::_startReboot()
{
    _rebootRequestAge = 0;
    _updateInstallLock();
    _serverApi.requestReboot();
}

void DesktopRebootModalState::showAndFocus()
{
    if (m_window.showAndFocus)
        m_window.showAndFocus();
}

void DesktopRebootModalState::showIfHidden()
{
    if (m_window.showIfHidden)
        m_window.showIfHidden();
}
