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

bool isMask(const QString& rooted)
{
    const QFileInfo info(rooted);
    return info.isSymLink() && info.symLinkTarget() == QLatin1String("/dev/null");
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
        // "systemctl mask" is the strongest way to switch the unit off: undone like a disabled job.
        if (isMask(local)) {
            QFile::remove(local);
            LOG_INFO("Removed the mask of %1", kUnit);
        }
        QString unit; // where systemd finds it, as systemd sees the path
        if (QFileInfo::exists(local)) {
            unit = kLocalFolder + QLatin1Char('/') + kUnit;
        } else {
            for (const QString& folder : kInstalledFolders) {
                if (QFileInfo::exists(systemPath(folder + QLatin1Char('/') + kUnit))) {
                    unit = folder + QLatin1Char('/') + kUnit;
                    break;
                }
            }
        }
        if (unit.isEmpty()) {
            LOG_INFO("Service unit %1 missing, recreating it.", kUnit);
            FileSystem::makeFolderPath(QFileInfo(local).absolutePath(), 0755);
            if (!SafeFile::write(local, daemonServiceUnitText(), 0644)) {
                LOG_FATAL("Could not write the service unit %1", local);
                return;
            }
            unit = kLocalFolder + QLatin1Char('/') + kUnit;
            makeLink(unit, systemPath(kWantsLink));
            LOG_INFO("Finished creating service unit %1", local);
            return;
        }
        // Enabled means started at boot: the link "systemctl enable" makes.
        const QFileInfo wants(systemPath(kWantsLink));
        if (wants.exists() || wants.isSymLink())
            return;
        if (makeLink(unit, systemPath(kWantsLink)))
            LOG_INFO("Enabled the disabled service unit %1", kUnit);
        else
            LOG_FATAL("Could not enable the service unit %1", kUnit);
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
