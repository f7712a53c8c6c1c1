#pragma once
// Control of the system's service manager for the daemons this system installs, by label
// ("com.halvex.hxcld-upgrader"). On macOS each operation is one "/bin/launchctl" command; on
// Linux one "systemctl" command on the unit "<label>.service". Every command is run through
// HX::ProcessLauncher without a shell and waited for at most timeoutMs.
//
// Production code uses the native implementation; tests install a fake. Safe from any thread.

#include <QByteArray>
#include <QString>

namespace HX {

struct ServiceCommandResult {
    bool finished = false; // ended within its time
    int exitCode = -1;     // when finished
    QByteArray standardError;

    bool succeeded() const { return finished && exitCode == 0; }
};

class ServiceControl {
public:
    virtual ~ServiceControl() = default;

    // Succeeds exactly when the service is loaded and running.
    virtual ServiceCommandResult query(const QString& label, int timeoutMs) = 0;
    // Stops the service and takes it out of the service manager until it is loaded again.
    virtual ServiceCommandResult unload(const QString& label, int timeoutMs) = 0;
    // Starts the service, stopping a running instance first.
    virtual ServiceCommandResult kickstart(const QString& label, int timeoutMs) = 0;
    // Hands the service's definition to the service manager, which starts it.
    virtual ServiceCommandResult load(const QString& label, int timeoutMs) = 0;
    // Starts an already loaded service.
    virtual ServiceCommandResult start(const QString& label, int timeoutMs) = 0;
};

// The installed control: a test's fake, or else the native one.
ServiceControl& serviceControl();
ServiceControl& nativeServiceControl();
// Tests only: install a control (not owned; nullptr goes back to the native one).
void installServiceControl(ServiceControl* control);

} // namespace HX
