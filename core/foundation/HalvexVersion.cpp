/*
 * Holds a version as three numbers with a revision and a build tag, taken from the build
 * constants, from text or from given values. Text and packed output take a count of parts and
 * include the major number whatever the count. Equality also compares the revision, while ordering
 * uses the numbers alone.
 */
#include "core/foundation/HalvexVersion.h"

#include <QRegularExpression>

#include <limits>
#include <tuple>

namespace {
constexpr unsigned kBuildMajor = 17;
constexpr unsigned kBuildMinor = 0;
constexpr unsigned kBuildPatch = 1;
constexpr const char* kBuildRevision = "2bb92c32";
constexpr const char* kBuildTag = "1701_tc1";
constexpr int kCopyrightYear = 2026;

// Empty or too large input gives 0 instead of wrapping: 4294967296 becomes 0, not a truncated
// value.
unsigned toUnsigned32(const QString& digits)
{
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, 10);
    if (!ok || value > std::numeric_limits<uint32_t>::max())
        return 0;
    return static_cast<unsigned>(value);
}
} // namespace

HalvexVersion::HalvexVersion()
    : m_major(kBuildMajor)
    , m_minor(kBuildMinor)
    , m_patch(kBuildPatch)
    , m_revision(QString::fromLatin1(kBuildRevision))
    , m_buildTag(QString::fromLatin1(kBuildTag))
{
}

HalvexVersion::HalvexVersion(const QString& text)
{
    // Not anchored, so a version is found inside longer text: "v17.0.1 (2bb92c32)" gives 17, 0, 1
    // and the revision.
    static const QRegularExpression expression(
        QStringLiteral("(\\d+)\\.(\\d+)(\\.(\\d+)(\\s*\\(([0-9a-f]+)\\))?)?"));
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch())
        return;
    m_major = toUnsigned32(match.captured(1));
    m_minor = toUnsigned32(match.captured(2));
    // Group 3 spans the patch and the revision, so a revision is read only after a patch number.
    if (!match.captured(3).isEmpty()) {
        m_patch = toUnsigned32(match.captured(4));
        if (!match.captured(5).isEmpty())
            m_revision = match.captured(6);
    }
}

HalvexVersion::HalvexVersion(unsigned major, unsigned minor, unsigned patch, QString revision, QString buildTag)
    : m_major(major)
    , m_minor(minor)
    , m_patch(patch)
    , m_revision(std::move(revision))
    , m_buildTag(std::move(buildTag))
{
}

QString HalvexVersion::toString(int parts) const
{
    QString text = QString::number(m_major);
    if (parts >= 2)
        text += QLatin1Char('.') + QString::number(m_minor);
    if (parts >= 3)
        text += QLatin1Char('.') + QString::number(m_patch);
    if (parts >= 4)
        text += QStringLiteral(" (") + m_revision + QLatin1Char(')');
    return text;
}

// Plain binary, one byte per part from the top, with the lowest byte left 0: 17.0.1 with three
// parts gives 0x11000100. Parts above 255 do not fit their byte.
uint32_t HalvexVersion::toBCD(int parts) const
{
    uint32_t packed = static_cast<uint32_t>(m_major) << 24;
    if (parts >= 2)
        packed += static_cast<uint32_t>(m_minor) << 16;
    if (parts >= 3)
        packed += static_cast<uint32_t>(m_patch) << 8;
    return packed;
}

unsigned HalvexVersion::part(Part which) const
{
    switch (which) {
    case Major:
        return m_major;
    case Minor:
        return m_minor;
    case Patch:
        return m_patch;
    }
    return 0;
}

bool HalvexVersion::operator==(const HalvexVersion& other) const
{
    return m_major == other.m_major && m_minor == other.m_minor && m_patch == other.m_patch
        && m_revision == other.m_revision;
}

// Versions that differ only in revision are unequal, yet neither is less than the other.
bool HalvexVersion::operator<(const HalvexVersion& other) const
{
    return std::tie(m_major, m_minor, m_patch) < std::tie(other.m_major, other.m_minor, other.m_patch);
}

bool HalvexVersion::operator>(const HalvexVersion& other) const
{
    return other < *this;
}

int HalvexVersion::copyrightYear()
{
    return kCopyrightYear;
}

QString HalvexSourceDir()
{
    return QStringLiteral(HX_SOURCE_DIR);
}
