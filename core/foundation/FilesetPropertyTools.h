#pragma once
// Readers of a fileset's properties list: the one place that knows its keys.
// Static operations only; they keep no state and run on the caller's thread.

#include "core/foundation/HXObjectType.h"
#include "core/foundation/PListDocument.h"

#include <QString>

#include <optional>

// The requirements list and the platform words inside it.
extern const QString requirementsKey; // "requirements"
extern const QString platformKey;     // "platformCheck"
extern const QString osxKey;          // "osxKey"
extern const QString windowsKey;      // "windows"
extern const QString linuxKey;        // "linux"

class FilesetPropertyTools {
public:
    FilesetPropertyTools() = delete;

    // The platform the fileset's scripts are written for, from its requirements: osxKey,
    // windowsKey or linuxKey; no value without a platform requirement, without a platform
    // word, or when Windows is named together with another platform.
    static std::optional<QString> determineScriptPlatform(const PListDocument& properties);

    // Fileset types installed on iOS devices: profiles, apps, hosted media, updates, policies
    // and declarative configurations.
    static bool filesetTypeIsiOS(std::uint32_t type);
    // Fileset types of Android (EMM) devices; the policy fileset counts unless excluded.
    static bool filesetTypeIsEMM(std::uint32_t type, bool excludePolicyFileset);
};
