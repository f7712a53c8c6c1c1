/*
 * Fills a process-wide version record from the property list, or from the release file where that
 * list is missing, and gives callers their own copies. Both systemVersion() and the test getter
 * take the lock and go through readRecord(), which reads the files only while packed() is 0.
 * Clearing the record is therefore enough to force a new read. The test setters change the record
 * without taking the lock.
 */
#include "core/platform/OSVersion.h"

#include "core/foundation/PListDocument.h"
#include "core/foundation/SystemRoot.h"
#include "core/foundation/qstr.h"
#include "core/platform/OSVersionRelease.h"

#include <QFileInfo>
#include <QStringList>

#include <limits>
#include <mutex>

OSVersion OSVersion::singleton_version;

namespace {

// Guards the shared record. It is not recursive, so readRecord() must not lock it again.
std::mutex s_readMutex;

// Text that is no number or is too large becomes 0 and is not clamped: "70000" with a limit of
// 65535 gives 0.
unsigned numberUpTo(const QString& text, unsigned long long largest)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    return ok && value <= largest ? unsigned(value) : 0;
}

void readSystemVersion(OSVersion& version)
{
    const QString plistPath = HX::systemPath(QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"));
    // Where the system has no version property list (Linux), its own release file tells.
    if (!QFileInfo::exists(plistPath)) {
        readOperatingSystemRelease(version);
        return;
    }
    const PListDocument plist = PListDocument::fromPath(plistPath, false);
    const QStringList parts = plist.value(QStringLiteral("ProductVersion")).toString().split(QLatin1Char('.'));
    if (parts.size() >= 1)
        version.major = numberUpTo(parts.at(0), std::numeric_limits<uint32_t>::max());
    if (parts.size() >= 2)
        version.minor = numberUpTo(parts.at(1), 65535);
    if (parts.size() >= 3)
        version.patch = numberUpTo(parts.at(2), 65535);
    // Compatibility builds of macOS 11 call themselves 10.16.
    if (version.major == 10 && version.minor == 16) {
        version.major = 11;
        // The order matters, because minor must take over patch before patch is cleared: 10.16.2
        // becomes 11.2.0.
        version.minor = version.patch;
        version.patch = 0;
    }
    version.build = plist.value(QStringLiteral("ProductBuildVersion")).toString();
    version.productName = plist.value(QStringLiteral("ProductName")).toString();
}

} // namespace

uint32_t OSVersion::packed() const
{
    // Version 14.5.1 gives 234881024 + 327680 + 1 = 235208705. The minor number has eight bits to
    // itself; from 256 on it carries into the major's part.
    return (uint32_t(major) << 24) + (uint32_t(minor) << 16) + uint32_t(patch);
}

namespace {

// The record, read first when it counts as not read; s_readMutex held.
OSVersion& readRecord()
{
    OSVersion& singleton_version = OSVersion::singleton_version;
    if (singleton_version.packed() == 0) {
        // Reads into a fresh object and then copies field by field. The edition and extraInfo are
        // left out, so values already set in the record survive a new read.
        OSVersion read;
        readSystemVersion(read);
        singleton_version.major = read.major;
        singleton_version.minor = read.minor;
        singleton_version.patch = read.patch;
        singleton_version.build = read.build;
        singleton_version.productName = read.productName;
        singleton_version.fromReleaseFile = read.fromReleaseFile;
        singleton_version.displayVersion = read.displayVersion;
    }
    return singleton_version;
}

} // namespace

const OSVersion OSVersion::systemVersion()
{
    std::lock_guard<std::mutex> lock(s_readMutex);
    OSVersion copy = readRecord();
    // Texts of their own: a copy sharing the record's would still be tied to the record, which
    // the next read replaces while the caller goes on with the copy on its own thread.
    for (QString* text : {&copy.build, &copy.edition, &copy.productName, &copy.extraInfo, &copy.displayVersion})
        *text = text->isNull() ? QString() : QString(text->constData(), text->size());
    return copy;
}

bool OSVersion::is(unsigned wantedMajor, unsigned wantedMinor, bool orLater) const
{
    if (!orLater)
        return major == wantedMajor && minor == wantedMinor;
    // The minor number counts only when the majors are equal: 15.0 passes for "14.5 or later"
    // although 0 is below 5. The patch number is never compared.
    return major > wantedMajor || (major == wantedMajor && minor >= wantedMinor);
}

bool OSVersion::is(unsigned wantedMajor, bool orLater) const
{
    return orLater ? major >= wantedMajor : major == wantedMajor;
}

QString OSVersion::toString(bool majorMinorOnly) const
{
    if (majorMinorOnly)
        return qstr("%1.%2", major, minor);
    return qstr("%1.%2.%3", major, minor, patch);
}

QString OSVersion::runningSystemText() const
{
    if (!fromReleaseFile)
        return QString();
    // A release file without a name still gives "Linux", and one without a version gives the name
    // alone.
    const QString name = productName.isEmpty() ? QStringLiteral("Linux") : productName;
    return displayVersion.isEmpty() ? name : name + QLatin1Char(' ') + displayVersion;
}

OSVersion& OSVersion::getMutableSystemVersionForTests()
{
    // The lock ends on return, so whatever the caller does through the reference happens outside
    // it.
    std::lock_guard<std::mutex> lock(s_readMutex);
    return readRecord();
}

// Leaves patch alone. Setting 0.0 while patch is 0 makes the record count as unread, and the next
// systemVersion() replaces it.
void OSVersion::setVersionForTests(unsigned newMajor, unsigned newMinor)
{
    major = newMajor;
    minor = newMinor;
}

void OSVersion::setEditionForTests(const QString& newEdition)
{
    edition = newEdition;
}

void OSVersion::resetVersionAfterTests()
{
    *this = OSVersion();
}
