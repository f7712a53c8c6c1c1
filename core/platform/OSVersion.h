#pragma once
// The version of the running operating system, read once from the system's version file and
// kept for the process.

#include <QString>

#include <cstdint>

class OSVersion {
public:
    // A copy of the process-wide record, read from
    // "/System/Library/CoreServices/SystemVersion.plist" while it counts as not read (all
    // numbers 0): a file that cannot be read leaves it so and the next call tries again. Safe
    // from any thread: the record is read and copied under one lock, so a call that reads the
    // file again never frees what another thread is copying, and no caller sees a half-filled
    // record. Const, so that a caller cannot change a copy meaning to change the record.
    static const OSVersion systemVersion();

    // (major << 24) + (minor << 16) + patch, wrapping; 0 means not read yet.
    uint32_t packed() const;

    // With orLater: (major, minor) at or above the pair; without: equal to it.
    bool is(unsigned major, unsigned minor, bool orLater) const;
    bool is(unsigned major, bool orLater) const;
    // "14.5" with majorMinorOnly, else "14.5.0".
    QString toString(bool majorMinorOnly) const;
    // The running system as a person reads it: on macOS empty (its platform's description says
    // it), elsewhere the release file's name and version as the system writes it ("Debian
    // GNU/Linux 12.11", "Ubuntu 22.04").
    QString runningSystemText() const;

    // Tests only, single-threaded: the process-wide record itself (read first when not read
    // yet), and setters for the record they are called on. resetVersionAfterTests() clears every
    // field, so the next systemVersion() reads the system again.
    static OSVersion& getMutableSystemVersionForTests();
    void setVersionForTests(unsigned major, unsigned minor);
    void setEditionForTests(const QString& edition);
    void resetVersionAfterTests();

    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;
    QString build;
    QString edition; // not filled on macOS
    QString productName;
    QString extraInfo; // not filled on macOS
    // Read from the system's release file (Linux), not from the macOS version property list.
    bool fromReleaseFile = false;
    QString displayVersion; // the release file's own version text, empty on macOS

    static OSVersion singleton_version;
};
