#include "core/platform/DaemonJob.h"

#include "core/foundation/FileSystem.h"
#include "core/foundation/Logger.h"
#include "core/foundation/SafeFile.h"
#include "core/foundation/SystemRoot.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace HX {
namespace {

const QString kUnit = QStringLiteral("hxcld.service");
const QString kLocalFolder = QStringLiteral("/etc/systemd/system");
const QString kWantsLink = QStringLiteral("/etc/systemd/system/multi-user.target.wants/hxcld.service");

// systemd's folders for installed units, after the administrator's own.
const QString kInstalledFolders[] = {QStringLiteral("/usr/local/lib/systemd/system"),
                                     QStringLiteral("/usr/lib/systemd/system"), QStringLiteral("/lib/systemd/system")};

// "systemctl mask" (or "mask --runtime") links the unit's name to /dev/null.
bool isMasked()
{
    for (const QString& folder : {kLocalFolder, QStringLiteral("/run/systemd/system")}) {
        const QFileInfo info(systemPath(folder + QLatin1Char('/') + kUnit));
        if (info.isSymLink() && info.symLinkTarget() == QLatin1String("/dev/null"))
            return true;
    }
    return false;
}

bool makeLink(const QString& target, const QString& rootedLink)
{
    FileSystem::makeFolderPath(QFileInfo(rootedLink).absolutePath(), 0755);
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(rootedLink).constData()) == 0
        || errno == EEXIST;
}

class SystemdDaemonJob final : public DaemonJob {
public:
    QString definitionPath() const override { return systemPath(kLocalFolder + QLatin1Char('/') + kUnit); }

    void ensure() override
    {
        const QString local = definitionPath();
        // A unit the administrator switched off stays off: the daemon was started by hand.
        if (isMasked()) {
            LOG_INFO("Service unit %1 is masked: left as it is", kUnit);
            return;
        }
        bool installed = QFileInfo::exists(local);
        for (const QString& folder : kInstalledFolders)
            installed = installed || QFileInfo::exists(systemPath(folder + QLatin1Char('/') + kUnit));
        if (!installed) {
            LOG_INFO("Service unit %1 missing, recreating it.", kUnit);
            FileSystem::makeFolderPath(QFileInfo(local).absolutePath(), 0755);
            if (!SafeFile::write(local, daemonServiceUnitText(), 0644)) {
                LOG_FATAL("Could not write the service unit %1", local);
                return;
            }
            makeLink(kLocalFolder + QLatin1Char('/') + kUnit, systemPath(kWantsLink));
            LOG_INFO("Finished creating service unit %1", local);
            return;
        }
        // Enabled means started at boot: the link "systemctl enable" makes.
        const QFileInfo wants(systemPath(kWantsLink));
        if (!wants.exists() && !wants.isSymLink())
            LOG_INFO("Service unit %1 is disabled: left as it is", kUnit);
    }
};

} // namespace

QByteArray daemonServiceUnitText()
{
    return QByteArrayLiteral(
        "# The Halvex client daemon. Installed by `cmake --install`; the daemon writes this same unit to\n"
        "# /etc/systemd/system when no unit of this name is installed.\n"
        "[Unit]\n"
        "Description=Halvex client daemon\n"
        "Wants=network-online.target\n"
        "After=network-online.target\n"
        "\n"
        "[Service]\n"
        "Type=simple\n"
        "ExecStart=/usr/local/sbin/hxcld\n"
        "Restart=always\n"
        "RestartSec=10\n"
        "Nice=19\n"
        "IOSchedulingClass=idle\n"
        "# A stop signals the daemon alone: it ends its own children (a script, an installer) and\n"
        "# counts them stopped, not failed; what is left after TimeoutStopSec is killed.\n"
        "KillMode=mixed\n"
        "TimeoutStopSec=60\n"
        "LimitNOFILE=12288\n"
        "\n"
        "[Install]\n"
        "WantedBy=multi-user.target\n");
}

DaemonJob& nativeDaemonJob()
{
    static SystemdDaemonJob job;
    return job;
}

} // namespace HX
