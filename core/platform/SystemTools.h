#pragma once
// The macOS tools that some platforms have no counterpart for: configuration profiles,
// FileVault, system integrity protection, content caching and the installer's package queries.
// On macOS each is one program ("/usr/bin/profiles", "fdesetup", "csrutil",
// "AssetCacheManagerUtil", "/usr/sbin/installer"), run through the process launcher; on Linux
// none is available, and callers answer what they answer for a tool that cannot be started,
// without running anything and without a line per call: the daemon names what is missing once,
// at start (unavailableFeatures).
//
// Production code uses the native implementation; tests install a fake. Safe from any thread.

#include "core/foundation/ProcessLauncher.h"

#include <QString>
#include <QStringList>

namespace HX {

enum class SystemTool {
    ConfigurationProfiles,
    FileVault,
    IntegrityProtection,
    ContentCaching,
    InstallerPackageQuery,
};

class SystemTools {
public:
    virtual ~SystemTools() = default;
    virtual bool available(SystemTool tool) const = 0;
    // Runs the tool with the request's arguments, input and time-out; its program is the
    // tool's. A tool that is not available answers FailedToStart and runs nothing.
    virtual ProcessResult run(SystemTool tool, const ProcessRequest& request) = 0;
};

SystemTools& systemTools();
SystemTools& nativeSystemTools();
// Tests only: install tools (not owned; nullptr goes back to the native ones).
void installSystemTools(SystemTools* tools);

// The tool's program on macOS.
QString macToolProgram(SystemTool tool);
// What the tool is for, in words ("configuration profiles").
QString systemToolFeature(SystemTool tool);
// The features this platform lacks, the unavailable tools and package kinds, in a fixed order.
QStringList unavailableFeatures();
// The one INFO line at start that names them; nothing when every feature is there.
void logUnavailableFeatures();

} // namespace HX
