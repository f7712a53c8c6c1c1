#pragma once
// The state of the reboot dialog (DesktopRebootModal) while it is open: the reboot status
// received from the API client, the deadline countdown, the countdown that runs while no
// application is open, the progress view and the install lock that goes with it, and the
// reboot request. The view draws it; a one-second tick drives it. User-interface thread only.
//
// The lock is taken at once when the user or a countdown asks for the restart; it is held at
// most 60 ticks unless the daemon confirms that the installation runs, and from then on while
// the daemon reports it running and for at most 180 ticks without a connection to the daemon.

#include "portal/src/api/ServerApi.h"
#include "portal/src/services/InstallLockService.h"
#include "portal/src/services/RunningApplicationsService.h"
#include "portal/src/utils/Translate.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class DesktopRebootModalState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool progressMode READ progressMode NOTIFY changed)
    Q_PROPERTY(bool closingAllowed READ closingAllowed NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString messageDetail READ messageDetail NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    // -1 while the indicator runs without a value (progress absent or 0).
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    // Empty for no line.
    Q_PROPERTY(QString deadlineLine READ deadlineLine NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString saveWorkText READ saveWorkText CONSTANT)
    Q_PROPERTY(QString startLabel READ startLabel CONSTANT)

public:
    // What the dialog asks of the window.
    struct Window {
        std::function<void()> showAndFocus;
        // Restores a minimised window, shows a hidden one, leaves a visible one alone.
        std::function<void()> showIfHidden;
    };

    // The tick's period; tests lengthen it and tick themselves.
    static int& tickMs();

    DesktopRebootModalState(ServerApi& api, InstallLockService& installLock, RunningApplicationsService& applications,
                            const Translate& translate, Window window, QObject* parent = nullptr);
    ~DesktopRebootModalState() override;

    // Opening: the first status, the status and applications streams, the tick.
    void open();
    // Closing: releases a lock this dialog holds, stops the tick and the subscriptions.
    Q_INVOKABLE void dispose();
    // The "Start Installation" button.
    Q_INVOKABLE void startReboot() { _startReboot(); }
    // A tap on the barrier or the close button: closeRequested when closing is allowed.
    Q_INVOKABLE void requestClose();
    // One second passed.
    void tick() { _updateDeadline(); }

    bool progressMode() const { return _progressMode; }
    bool closingAllowed() const;
    QString message() const { return _rebootStatus.message.value_or(QString()); }
    QString messageDetail() const { return _rebootStatus.messageDetail.value_or(QString()); }
    QString statusText() const { return _rebootStatus.statusText.value_or(QString()); }
    double progress() const;
    QString deadlineLine() const;
    QString title() const;
    QString saveWorkText() const;
    QString startLabel() const;

    // For tests and logs.
    bool lockHeld() const { return _lockHeld; }
    std::optional<int> deadlineCountdown() const { return _deadlineCountdown; }
    std::optional<int> idleCountdown() const { return _idleCountdown; }
    const RebootStatus& rebootStatus() const { return _rebootStatus; }

    // "2025-03-01 17:00:00.000" of a deadline, in local time.
    static QString formatDeadline(qint64 secondsSinceEpoch);

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    void _updateRebootStatus(const RebootStatus& status);
    void _updateRebootDisplay(const RebootStatus& status);
    void _updateInstallLock();
    void _enterProgressMode();
    void _leaveProgressMode();
    void _lock();
    void _unlock();
    void _updateDeadline();
    void _updateInstallLockTimeouts();
    bool _updateIdleCountdown();
    void _startReboot();
    void redraw() { Q_EMIT changed(); }
    void showAndFocus();
    void showIfHidden();

    ServerApi& _serverApi;
    InstallLockService& _installLock;
    RunningApplicationsService& m_applications;
    const Translate& m_translate;
    Window m_window;
    QMetaObject::Connection _rebootSubscription;
    QTimer _timer;
    std::shared_ptr<StreamSubscription> _applicationsSubscription;
    std::shared_ptr<CancelToken> m_firstStatusToken;
    bool m_open = false;

    bool _lockHeld = false;
    RebootStatus _rebootStatus;
    bool _progressMode = false;
    std::optional<int> _deadlineCountdown;
    bool _noApplicationsRunning = false;
    std::optional<int> _idleCountdown;
    bool _progressLeft = false;
    std::optional<int> _rebootRequestAge;
    int _daemonSilence = 0;
};
