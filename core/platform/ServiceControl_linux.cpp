#include "core/platform/ServiceControl.h"

#include "core/foundation/ProcessLauncher.h"

#include <QStringList>

namespace HX {
namespace {

// systemd's counterparts of the launchctl commands: "list" is is-active, "unload" stop,
// "kickstart -k" restart, "load" enable --now (the definition becomes known and starts).
class SystemdServiceControl final : public ServiceControl {
public:
    ServiceCommandResult query(const QString& label, int timeoutMs) override
    {
        return run({QStringLiteral("is-active"), QStringLiteral("--quiet"), unit(label)}, timeoutMs);
    }
    ServiceCommandResult unload(const QString& label, int timeoutMs) override
    {
        return run({QStringLiteral("stop"), unit(label)}, timeoutMs);
    }
    ServiceCommandResult kickstart(const QString& label, int timeoutMs) override
    {
        return run({QStringLiteral("restart"), unit(label)}, timeoutMs);
    }
    ServiceCommandResult load(const QString& label, int timeoutMs) override
    {
        return run({QStringLiteral("enable"), QStringLiteral("--now"), unit(label)}, timeoutMs);
    }
    ServiceCommandResult start(const QString& label, int timeoutMs) override
    {
        return run({QStringLiteral("start"), unit(label)}, timeoutMs);
    }

private:
    static QString unit(const QString& label) { return label + QStringLiteral(".service"); }

    static ServiceCommandResult run(const QStringList& arguments, int timeoutMs)
    {
        const ProcessResult result
            = runProcess(ProcessRequest::command(QStringLiteral("/usr/bin/systemctl"), arguments, timeoutMs));
        ServiceCommandResult out;
        out.finished = result.finished();
        out.exitCode = result.finished() ? result.exitCode : -1;
        out.standardError = result.finished() ? result.standardError : result.errorText.toUtf8();
        return out;
    }
};

} // namespace

ServiceControl& nativeServiceControl()
{
    static SystemdServiceControl control;
    return control;
}

} // namespace HX
