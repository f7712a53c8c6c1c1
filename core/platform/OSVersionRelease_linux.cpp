/*
 * Parses the os-release file into a map and fills the version record from it. The copy in /etc is
 * tried first, and the one in /usr/lib only when the first yields no entries. A version with a
 * single number is then refined from debian_version if both name the same major release. With no
 * entries from either file the record stays untouched, so its reader tries again on the next call.
 */
#include "core/platform/OSVersionRelease.h"

#include "core/foundation/SystemRoot.h"
#include "core/platform/OSVersion.h"

#include <QFile>
#include <QMap>
#include <QStringList>

#include <limits>

namespace {

// os-release(5): KEY=value lines, values optionally in double or single quotes.
QMap<QString, QString> readReleaseFile(const QString& path)
{
    // A file that cannot be opened and one without a usable line both give an empty map, which is
    // what makes the caller move on.
    QMap<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // The first "=" splits the line, so the value may contain more of them; a line with no key
        // before it is skipped.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // A repeated key overwrites the earlier value, so the last one counts.
        values.insert(line.left(equals), value);
    }
    return values;
}

unsigned number(const QString& text, unsigned long long largest)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    return ok && value <= largest ? unsigned(value) : 0;
}

} // namespace

void readOperatingSystemRelease(OSVersion& version)
{
    QMap<QString, QString> release = readReleaseFile(HX::systemPath(QStringLiteral("/etc/os-release")));
    if (release.isEmpty())
        release = readReleaseFile(HX::systemPath(QStringLiteral("/usr/lib/os-release")));
    if (release.isEmpty())
        return;
    // value() gives empty text for a missing part, which number() turns into 0: "22.04" becomes
    // 22, 4, 0. A missing VERSION_ID leaves all three at 0.
    const QStringList parts = release.value(QStringLiteral("VERSION_ID")).split(QLatin1Char('.'));
    version.major = number(parts.value(0), std::numeric_limits<uint32_t>::max());
    version.minor = number(parts.value(1), 65535);
    version.patch = number(parts.value(2), 65535);
    version.productName = release.value(QStringLiteral("NAME"));
    // BUILD_ID steps in only when the codename key is absent, not when its value is empty.
    version.build = release.value(QStringLiteral("VERSION_CODENAME"), release.value(QStringLiteral("BUILD_ID")));
    version.fromReleaseFile = true;
    // Kept as text because the numbers lose leading zeros: "22.04" would otherwise read 22.4.
    version.displayVersion = release.value(QStringLiteral("VERSION_ID"));
    // Debian names only its major release there ("12"); its point release ("12.11") is in
    // debian_version, which counts only where it is the same release.
    if (parts.size() == 1 && version.major != 0) {
        QFile point(HX::systemPath(QStringLiteral("/etc/debian_version")));
        if (point.open(QIODevice::ReadOnly)) {
            const QStringList numbers = QString::fromLatin1(point.read(256)).trimmed().split(QLatin1Char('.'));
            bool ok = false;
            // With VERSION_ID "12", "12.11" gives minor 11 and patch 0. Text such as "trixie/sid"
            // has no second part and changes nothing, nor does a different major number. The
            // conversion runs before ok is tested, so the order of the conditions matters.
            if (numbers.size() >= 2 && numbers.at(0).toUInt(&ok) == version.major && ok) {
                version.minor = number(numbers.at(1), 65535);
                version.patch = number(numbers.value(2), 65535);
                version.displayVersion = numbers.join(QLatin1Char('.'));
            }
        }
    }
}
