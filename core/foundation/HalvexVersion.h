#pragma once
// The product version: major.minor.patch with the source revision and, for the build's own
// version only, its build tag. A plain value type.

#include <QString>

#include <cstdint>

class HalvexVersion {
public:
    enum Part { Major = 0, Minor = 1, Patch = 2 };

    // The version of this build.
    HalvexVersion();
    // Parses "17.0.1 (2bb92c32)" and shorter forms; the first match anywhere in the text counts.
    // Text without a version leaves every field zero; the build tag stays empty.
    explicit HalvexVersion(const QString& text);
    HalvexVersion(unsigned major, unsigned minor, unsigned patch, QString revision, QString buildTag);

    // Numbers through part(): glibc's <sys/sysmacros.h> defines major() and minor() as macros.
    const QString& revision() const { return m_revision; }
    const QString& buildTag() const { return m_buildTag; }

    // 1 to 4 parts: "17", "17.0", "17.0.1", "17.0.1 (2bb92c32)".
    QString toString(int parts) const;
    // major<<24 + minor<<16 + patch<<8 added in wrapping 32-bit arithmetic, so a minor of 256
    // or more carries into the major's byte (peers compare the packed value as it is).
    uint32_t toBCD(int parts) const;
    unsigned part(Part which) const;

    // Equality includes the revision; ordering looks at the numbers only.
    bool operator==(const HalvexVersion& other) const;
    bool operator!=(const HalvexVersion& other) const { return !(*this == other); }
    bool operator<(const HalvexVersion& other) const;
    bool operator>(const HalvexVersion& other) const;

    static int copyrightYear();

private:
    unsigned m_major = 0;
    unsigned m_minor = 0;
    unsigned m_patch = 0;
    QString m_revision;
    QString m_buildTag;
};

// The root of the source tree this program was built from.
QString HalvexSourceDir();
