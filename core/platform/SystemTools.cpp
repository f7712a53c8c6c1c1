#include "core/platform/SystemTools.h"

#include "core/foundation/Logger.h"
#include "core/platform/InstalledSeam.h"
#include "core/platform/PackageInstallerCommand.h"

namespace HX {
namespace {
constinit InstalledSeam<SystemTools> s_seam;

constexpr SystemTool kTools[] = {SystemTool::ConfigurationProfiles, SystemTool::FileVault,
                                 SystemTool::IntegrityProtection, SystemTool::ContentCaching};
} // namespace

SystemTools& systemTools()
{
    return s_seam.get(nativeSystemTools);
}

void installSystemTools(SystemTools* tools)
{
    s_seam.install(tools);
}

QString macToolProgram(SystemTool tool)
{
    switch (tool) {
    case SystemTool::ConfigurationProfiles: return QStringLiteral("/usr/bin/profiles");
    case SystemTool::FileVault: return QStringLiteral("/usr/bin/fdesetup");
    case SystemTool::IntegrityProtection: return QStringLiteral("/usr/bin/csrutil");
    case SystemTool::ContentCaching: return QStringLiteral("/usr/bin/AssetCacheManagerUtil");
    case SystemTool::InstallerPackageQuery: return QStringLiteral("/usr/sbin/installer");
    }
    return QString();
}

QString systemToolFeature(SystemTool tool)
{
    switch (tool) {
    case SystemTool::ConfigurationProfiles: return QStringLiteral("configuration profiles");
    case SystemTool::FileVault: return QStringLiteral("FileVault");
    case SystemTool::IntegrityProtection: return QStringLiteral("system integrity protection");
    case SystemTool::ContentCaching: return QStringLiteral("content caching");
    case SystemTool::InstallerPackageQuery: return QStringLiteral("installer package queries");
    }
    return QString();
}

QStringList unavailableFeatures()
{
    QStringList missing;
    for (SystemTool tool : kTools)
        if (!systemTools().available(tool))
            missing << systemToolFeature(tool);
    // The installer's own queries go with the packages it cannot install.
    if (const QString kinds = uninstallablePackageKinds(); !kinds.isEmpty())
        missing << kinds;
    return missing;
}

void logUnavailableFeatures()
{
    const QStringList missing = unavailableFeatures();
    if (!missing.isEmpty())
        LOG_INFO("Not available on this platform: %1", missing.join(QStringLiteral(", ")));
}

} // namespace HX
