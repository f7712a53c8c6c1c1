/*
 * Runs the native Linux services against files laid out below the test's system root, in place of
 * the machine's own /sys and /etc. Identity queries read DMI files first and derive a value from
 * the machine ID where those do not serve; locale names come from environment variables. The
 * immutable flag is tried on real files in the temporary folder, and those tests skip where the
 * file system or the process's rights do not allow it. Whether a volume can be unmounted is
 * decided from an imitated sysfs tree that carries the temporary folder's real device number.
 */
#include "core/platform/PlatformServices.h"
#include "core/foundation/SystemRoot.h"
#include "core/platform/IORegistry.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using Kind = HX::PlatformPropertyValue::Kind;

// 32 hexadecimal digits, the form a machine ID must have to be used; the serial number and UUID
// tests derive their values from it.
const char kMachineId[] = "3d1219c7c4c5404aaa1f6d2a48adfda4";

void writeFile(const QString& path, const QByteArray& content)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

void writeSystemFile(const char* fixedPath, const QByteArray& content)
{
    writeFile(HX::systemPath(QString::fromLatin1(fixedPath)), content);
}

HX::PlatformServices& native()
{
    return HX::nativePlatformServices();
}

TEST(LinuxPlatformServicesTest, SerialNumberFromDmi)
{
    writeSystemFile("/sys/class/dmi/id/product_serial", "C02XK1ABJGH5\n");
    // A usable machine ID is present as well, so the result shows that the DMI serial comes first.
    // Its trailing newline is not part of the value.
    writeSystemFile("/etc/machine-id", QByteArray(kMachineId) + "\n");
    ASSERT_TRUE(native().hasPlatformExpertDevice());
    const auto value = native().platformExpertProperty(QStringLiteral("IOPlatformSerialNumber"));
    EXPECT_EQ(value.kind, Kind::Text);
    EXPECT_EQ(value.text, QStringLiteral("C02XK1ABJGH5"));
}

// Without a usable DMI serial (unreadable without root, empty, or a firmware placeholder) the
// serial comes from the machine id: the same every time, different per machine.
TEST(LinuxPlatformServicesTest, SerialNumberFallsBackToAStableMachineValue)
{
    writeSystemFile("/etc/machine-id", QByteArray(kMachineId) + "\n");
    const QString derived = native().platformExpertProperty(QStringLiteral("IOPlatformSerialNumber")).text;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{12}$")).match(derived).hasMatch()) << derived.toStdString();
    // Checks that the twelve digits are not simply a piece of the ID, which would disclose part of
    // it.
    EXPECT_FALSE(QString::fromLatin1(kMachineId).toUpper().contains(derived)) << "the machine id itself stays private";

    for (const char* placeholder : {"", "   \n", "To Be Filled By O.E.M.", "Default string", "0000000000", "Not Specified"}) {
        SCOPED_TRACE(placeholder);
        writeSystemFile("/sys/class/dmi/id/product_serial", placeholder);
        // Every placeholder must lead to the very value derived when there was no DMI file at all.
        EXPECT_EQ(native().platformExpertProperty(QStringLiteral("IOPlatformSerialNumber")).text, derived);
    }

    // Another well-formed ID must give another serial; the DMI file still holds the last
    // placeholder and does not interfere.
    writeSystemFile("/etc/machine-id", "0123456789abcdef0123456789abcdef\n");
    const QString other = native().platformExpertProperty(QStringLiteral("IOPlatformSerialNumber")).text;
    EXPECT_FALSE(other.isEmpty());
    EXPECT_NE(other, derived);
}

TEST(LinuxPlatformServicesTest, NoSerialWithoutDmiOrMachineId)
{
    EXPECT_FALSE(native().hasPlatformExpertDevice());
    // The file's presence is enough to report a device, but its content is not a machine ID, so
    // both properties are still missing.
    writeSystemFile("/etc/machine-id", "not a machine id\n");
    EXPECT_TRUE(native().hasPlatformExpertDevice());
    EXPECT_EQ(native().platformExpertProperty(QStringLiteral("IOPlatformSerialNumber")).kind, Kind::Missing);
    EXPECT_EQ(native().platformExpertProperty(QStringLiteral("IOPlatformUUID")).kind, Kind::Missing);
}

TEST(LinuxPlatformServicesTest, PlatformUuid)
{
    writeSystemFile("/etc/machine-id", QByteArray(kMachineId) + "\n");
    // The machine ID's digits in upper case, grouped 8-4-4-4-12: 3d1219c7 c4c5 404a aa1f
    // 6d2a48adfda4.
    const QString fromMachineId = QStringLiteral("3D1219C7-C4C5-404A-AA1F-6D2A48ADFDA4");
    EXPECT_EQ(native().platformExpertProperty(QStringLiteral("IOPlatformUUID")).text, fromMachineId);

    writeSystemFile("/sys/class/dmi/id/product_uuid", "00000000-0000-0000-0000-000000000000\n");
    EXPECT_EQ(native().platformExpertProperty(QStringLiteral("IOPlatformUUID")).text, fromMachineId);

    // A real firmware UUID wins over the machine ID and is only turned into upper case.
    writeSystemFile("/sys/class/dmi/id/product_uuid", "4c4c4544-0042-3510-8052-b4c04f4e4d32\n");
    EXPECT_EQ(native().platformExpertProperty(QStringLiteral("IOPlatformUUID")).text,
              QStringLiteral("4C4C4544-0042-3510-8052-B4C04F4E4D32"));
}

TEST(LinuxPlatformServicesTest, ModelManufacturerAndUnknownKeys)
{
    // The Mac property names are answered from DMI files: model from product_name and manufacturer
    // from sys_vendor.
    writeSystemFile("/sys/class/dmi/id/product_name", "KVM Virtual Machine\n");
    writeSystemFile("/sys/class/dmi/id/sys_vendor", "QEMU\n");
    EXPECT_EQ(native().platformExpertProperty(QStringLiteral("model")).text, QStringLiteral("KVM Virtual Machine"));
    EXPECT_EQ(native().platformExpertProperty(QStringLiteral("manufacturer")).text, QStringLiteral("QEMU"));
    EXPECT_EQ(native().platformExpertProperty(QStringLiteral("board-id")).kind, Kind::Missing);
}

// A machine without firmware tables (a container, some virtual machines) has no model, maker or
// firmware version: each is reported empty and said once at INFO, never as a failed query; a key
// this platform does not stand in for is still a missing property.
TEST(LinuxPlatformServicesTest, FirmwareFactsTheMachineLacksAreSaidOnceAndAreNoFailure)
{
    hxtest::LogFile log;
    // Which notices were already given is remembered for the whole process, so an earlier test
    // could have used them up.
    HX::forgetMissingFactNoticesForTests();
    writeSystemFile("/etc/machine-id", QByteArray(kMachineId) + "\n");
    // Asking three times shows that the notice appears once and not once per query.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(HX::IORegistryEntryProperty(QStringLiteral("IODeviceTree:/rom@0"), QStringLiteral("version")).isEmpty());
        EXPECT_TRUE(HX::IOPlatformProperty(QStringLiteral("model")).isEmpty());
        EXPECT_TRUE(HX::IOPlatformProperty(QStringLiteral("manufacturer")).isEmpty());
    }
    for (const char* key : {"version", "model", "manufacturer"})
        EXPECT_EQ(log.containing(QStringLiteral("INFO [PlatformServices] This machine names no %1 ").arg(key)).size(), 1)
            << key;
    EXPECT_TRUE(log.containing(QStringLiteral("FATAL")).isEmpty()) << log.messages().join('\n').toStdString();

    EXPECT_TRUE(HX::IOPlatformProperty(QStringLiteral("board-id")).isEmpty());
    // A key without a Linux counterpart is logged as a failure, unlike the three facts above.
    EXPECT_EQ(log.containing(QStringLiteral("FATAL Could not retrieve value of registry key board-id")).size(), 1);

    // Where the tables are, they answer.
    writeSystemFile("/sys/class/dmi/id/bios_version", "1.16.2-debian-1.16.2-1\n");
    EXPECT_EQ(HX::IORegistryEntryProperty(QStringLiteral("IODeviceTree:/rom@0"), QStringLiteral("version")),
              QStringLiteral("1.16.2-debian-1.16.2-1"));
}

TEST(LinuxPlatformServicesTest, LocaleNameFromTheEnvironment)
{
    // LC_ALL goes before LANG when it is set. The encoding is cut out but a modifier stays:
    // sr_RS.UTF-8@latin gives sr_RS@latin. C and POSIX name no locale and give empty text.
    const struct {
        const char* lcAll;
        const char* lang;
        const char* name;
    } rows[] = {
        {"", "en_US.UTF-8", "en_US"},
        {"de_CH.UTF-8", "en_US.UTF-8", "de_CH"},
        {"", "sr_RS.UTF-8@latin", "sr_RS@latin"},
        {"", "fr_FR", "fr_FR"},
        {"", "C.UTF-8", ""},
        {"POSIX", "", ""},
        {"", "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.lcAll) + "|" + r.lang);
        // Both variables are set in every row, since the environment would otherwise carry over
        // from the row before.
        qputenv("LC_ALL", r.lcAll);
        qputenv("LANG", r.lang);
        EXPECT_EQ(native().localeName(), QString::fromLatin1(r.name));
    }
}

// Clears a real immutable flag whatever the test did, so the temporary folder can go.
struct ImmutableGuard {
    QString path;
    ~ImmutableGuard()
    {
        // O_NOFOLLOW keeps the guard off a link's target and O_NONBLOCK keeps the open from
        // waiting on a pipe. If the test has already removed the file, the open fails and nothing
        // is left to do.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0)
            return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
            // Clears this one bit and writes the file's other flags back as they were read.
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
};

TEST(LinuxPlatformServicesTest, ImmutableFlagOnARealFile)
{
    const QString file = hxtest::tempPath(QStringLiteral("locked.txt"));
    writeFile(file, "x");
    // Made before the flag is first set, so it also runs when the test leaves early.
    ImmutableGuard guard{file};
    const QByteArray name = QFile::encodeName(file);
    // No value means the flag cannot be read here, which differs from a flag that is read as
    // clear.
    const auto initial = native().immutableFlag(AT_FDCWD, name);
    if (!initial.has_value())
        GTEST_SKIP() << "the file system of the temporary folder keeps no flags";
    EXPECT_FALSE(*initial);
    // Setting the flag needs a privilege (CAP_LINUX_IMMUTABLE) that an ordinary user's process
    // lacks.
    if (!native().setImmutableFlag(AT_FDCWD, name, true))
        GTEST_SKIP() << "no right to set the immutable flag here";

    EXPECT_EQ(native().immutableFlag(AT_FDCWD, name), std::optional<bool>(true));
    EXPECT_NE(::unlink(name.constData()), 0) << "an immutable file cannot be removed";
    EXPECT_TRUE(native().setImmutableFlag(AT_FDCWD, name, false));
    EXPECT_EQ(native().immutableFlag(AT_FDCWD, name), std::optional<bool>(false));
    EXPECT_TRUE(native().setImmutableFlag(AT_FDCWD, name, false)) << "already clear";
    // The removal that failed above now works, which shows that the flag was cleared on the file
    // itself.
    EXPECT_EQ(::unlink(name.constData()), 0);
}

TEST(LinuxPlatformServicesTest, ImmutableFlagRelativeToAFolderAndNeverThroughALink)
{
    const QString folder = hxtest::tempPath(QStringLiteral("d"));
    writeFile(folder + QStringLiteral("/f"), "x");
    // The link leads to a regular file whose flag could be read, so the refusals below are due to
    // the link and not to a broken target.
    ASSERT_EQ(::symlink("f", QFile::encodeName(folder + QStringLiteral("/link")).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/fifo")).constData(), 0600), 0);
    ImmutableGuard guard{folder + QStringLiteral("/f")};
    // The names below are resolved against this descriptor and not against the working directory.
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dirFd, 0);
    // Tried on the plain file first: without flag support the checks for no value below would pass
    // without proving anything. The descriptor is closed by hand because GTEST_SKIP returns at
    // once.
    if (!native().immutableFlag(dirFd, "f").has_value()) {
        ::close(dirFd);
        GTEST_SKIP() << "the file system of the temporary folder keeps no flags";
    }
    EXPECT_EQ(native().immutableFlag(dirFd, "link"), std::nullopt);
    EXPECT_FALSE(native().setImmutableFlag(dirFd, "link", true));
    EXPECT_EQ(native().immutableFlag(dirFd, "fifo"), std::nullopt) << "and without blocking on the pipe";
    EXPECT_EQ(native().immutableFlag(dirFd, "missing"), std::nullopt);
    EXPECT_FALSE(native().setImmutableFlag(dirFd, "missing", false));
    ::close(dirFd);
}

// A sysfs tree below the system root, with the device numbers of the temporary folder.
void fakeBlockDevice(const QString& item, const char* removable, bool partition)
{
    // The services look a volume up by its device number, so the imitated tree must use the one
    // the item really has.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(item).constData(), &st), 0);
    const QString disk = HX::systemPath(QStringLiteral("/sys/devices/pci0000:00/block/sdz"));
    // Only the disk's folder gets a removable file, as in sysfs, so for a partition the answer has
    // to come from the folder above it.
    const QString device = partition ? disk + QStringLiteral("/sdz1") : disk;
    ASSERT_TRUE(QDir().mkpath(device));
    writeFile(disk + QStringLiteral("/removable"), removable);
    const QString link = HX::systemPath(QStringLiteral("/sys/dev/block/%1:%2").arg(major(st.st_dev)).arg(minor(st.st_dev)));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
    // QFile::link fails if the name is taken, and the test calls this function several times for
    // the same device number. Only the link goes, not the folder it leads to.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(device, link));
}

TEST(LinuxPlatformServicesTest, VolumeIsUnmountableFromTheBlockDevice)
{
    const QString item = hxtest::tempPath(QStringLiteral("item"));
    ASSERT_TRUE(QDir().mkpath(item));
    const QByteArray name = QFile::encodeName(item);
    EXPECT_EQ(native().volumeIsUnmountable(AT_FDCWD, name), std::optional<bool>(false)) << "no block device known";
    // A path that does not exist gives no value, while an existing one without a known block
    // device gives false.
    EXPECT_EQ(native().volumeIsUnmountable(AT_FDCWD, name + "/missing"), std::nullopt);

    fakeBlockDevice(item, "1\n", true);
    EXPECT_EQ(native().volumeIsUnmountable(AT_FDCWD, name), std::optional<bool>(true)) << "partition of a removable disk";
    fakeBlockDevice(item, "0\n", true);
    EXPECT_EQ(native().volumeIsUnmountable(AT_FDCWD, name), std::optional<bool>(false));
    // The link now leads to the disk itself, where the removable file lies directly in the folder
    // found.
    fakeBlockDevice(item, "1\n", false);
    EXPECT_EQ(native().volumeIsUnmountable(AT_FDCWD, name), std::optional<bool>(true)) << "whole removable disk";
}

} // namespace
