#pragma once
// The file "reboot_required.json" in the data root, by which the upgrade helper program tells
// the daemon that an installed client version needs a restart of the computer. One compact
// JSON object; every defect reads as an absent marker. Safe from any thread.

#include <QString>

#include <cstdint>
#include <optional>

struct RebootRequiredMarker {
    QString installedVersion;
    QString installedRevision;
    QString reason;
    int64_t writtenAt = 0; // seconds since 1970 (UTC), > 0 in a usable marker
    bool statusReported = false;

    static QString fileName();
    static std::optional<RebootRequiredMarker> read(const QString& path);
    // Replaces the file atomically: a failed write leaves the old one.
    static bool write(const QString& path, const RebootRequiredMarker& marker);
    // True when no marker is left.
    static bool remove(const QString& path);
    // 0 when the kernel cannot say.
    static int64_t systemBootTimeEpochSeconds();
    // Whether the computer has started after t; an unknown boot time counts as not yet.
    static bool rebootHasHappenedSince(int64_t t);
};
