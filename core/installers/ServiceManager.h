#pragma once
// Stops, starts and checks a fixed list of system services by label, through the platform's
// service control (ServiceControl.h), with at most three passes and growing pauses between them.
// Blocks the calling thread; the pauses end early when the daemon shuts down, and a pass is
// then not repeated. Keeps no shared state; any thread.

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class ServiceManager {
public:
    enum ServiceState { Running = 0, Stopped = 1 };

    explicit ServiceManager(const QStringList& labels);
    ~ServiceManager();

    bool stopServices();
    bool startServices();
    // Starts only when the stop succeeded.
    bool restartServices();
    bool verifyAllServicesState(ServiceState expected);

    class Private;

    // Tests only: the settling pause after an unload or load (2 s) and the first pause between
    // passes (10 s, doubling); no value puts the default back.
    static void setPausesForTests(std::optional<std::chrono::milliseconds> settle,
                                  std::optional<std::chrono::milliseconds> firstRetry);
    // In unit tests stopServices and startServices answer true and run nothing; a test of the
    // real passes turns that off here (false); no value goes back to following the unit-test flag.
    static void setUnitTestShortcutForTests(std::optional<bool> shortcut);

private:
    std::unique_ptr<Private> d;
};
