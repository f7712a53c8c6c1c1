#pragma once
// The application delegate of the runner: one instance per user (a second one hands the
// request to show the window to the first and quits, unless it runs the portal's verify mode),
// the reopen request, and running on without a window. Main thread only.

#include "portal-runner/src/RunnerServices.h"

#include <QObject>
#include <QString>

class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(RunnerServices& services, QObject* parent = nullptr);

    bool applicationSupportsSecureRestorableState() const { return true; }
    void applicationWillFinishLaunching();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    bool started() const { return m_started; }
    const QString& logTag() const { return m_logTag; }
    // Whether will-finish-launching asked the application to quit.
    bool terminationRequested() const { return m_terminationRequested; }

private:
    RunnerServices& m_services;
    bool m_started = false;
    QString m_logTag = QStringLiteral("Halvex Kiosk");
    bool m_terminationRequested = false;
};
