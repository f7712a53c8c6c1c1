#pragma once
// The service manager's definition of the daemon's own job, checked at every start: re-created
// (and enabled) when it is missing, left as the administrator set it otherwise: a disabled or
// masked job is only logged. On macOS
// the launchd job "/Library/LaunchDaemons/com.halvex.hxcld.plist"; on Linux the systemd unit
// "hxcld.service", written to "/etc/systemd/system" unless a unit of that name is installed in
// one of systemd's unit folders. Every path lies below the system root.
//
// Production code uses the native implementation; tests install a fake. Main thread.

#include <QString>

namespace HX {

class DaemonJob {
public:
    virtual ~DaemonJob() = default;
    virtual void ensure() = 0;
    // Where ensure() writes the definition, below the system root.
    virtual QString definitionPath() const = 0;
};

DaemonJob& daemonJob();
DaemonJob& nativeDaemonJob();
// Tests only: install a job (not owned; nullptr goes back to the native one).
void installDaemonJob(DaemonJob* job);

// The text of the daemon's systemd unit (Linux).
QByteArray daemonServiceUnitText();

} // namespace HX
