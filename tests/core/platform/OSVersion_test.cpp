/*
 * Places version files below the test's system root and checks what OSVersion makes of them: a
 * version property list first, otherwise the release files of Linux. The result is kept in one
 * process-wide record, which systemVersion() fills on demand and hands out as a copy. A record
 * with a version number is not read again, so a test that goes through several files must clear
 * the record between them, either by assigning an empty one or through the reset hook. The later
 * tests cover comparison, text forms, concurrent first reads and the hooks that change the record.
 */
#include "core/platform/OSVersion.h"
#include "core/foundation/SystemRoot.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <latch>
#include <thread>
#include <vector>

namespace {

const QString kPlistPath = QStringLiteral("/System/Library/CoreServices/SystemVersion.plist");

// Truncate lets a test replace an earlier file with a shorter one without leaving a tail. The file
// is closed when the function returns, so the content is on disk before the next read.
void installVersionFile(const QByteArray& content)
{
    const QString path = HX::systemPath(kPlistPath);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

void installFixture(const char* name)
{
    QFile fixture(hxtest::testDataPath(QStringLiteral("core/platform/testdata/") + QLatin1String(name)));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    installVersionFile(fixture.readAll());
}

// The test listener gives every test a fresh record.
class OSVersionTest : public ::testing::Test {};

// Holds no build key, so tests using it can check the version numbers and the product name only.
QByteArray plistWithVersion(const char* version)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      "<key>ProductName</key><string>macOS</string>"
                      "<key>ProductVersion</key><string>")
        + version + "</string></dict></plist>";
}

TEST_F(OSVersionTest, ReadsTheSystemVersionFile)
{
    installFixture("SystemVersion-14.5.plist");
    const OSVersion& v = OSVersion::systemVersion();
    EXPECT_EQ(v.major, 14u);
    EXPECT_EQ(v.minor, 5u);
    EXPECT_EQ(v.patch, 0u);
    EXPECT_EQ(v.build, QStringLiteral("23F79"));
    EXPECT_EQ(v.productName, QStringLiteral("macOS"));
    EXPECT_TRUE(v.edition.isEmpty());
    EXPECT_TRUE(v.extraInfo.isEmpty());
    // A copy whose texts share nothing with the record, which another read may replace while
    // the copy is used on another thread.
    EXPECT_NE(&v, &OSVersion::singleton_version);
    EXPECT_EQ(v.build, OSVersion::singleton_version.build);
    // Compares the addresses of the characters. QString shares its buffer on a plain copy, so
    // different addresses show that the text itself was duplicated.
    EXPECT_NE(v.build.constData(), OSVersion::singleton_version.build.constData());
}

TEST_F(OSVersionTest, CompatibilityVersion1016ReadsAsEleven)
{
    // 10.16 is the number macOS 11 gives to programs that expect 10.x. The leading 10.16 becomes
    // 11 and the next part moves up, so 10.16.1 reads as 11.1.0.
    installFixture("SystemVersion-10.16.1-compat.plist");
    const OSVersion& v = OSVersion::systemVersion();
    EXPECT_EQ(v.major, 11u);
    EXPECT_EQ(v.minor, 1u);
    EXPECT_EQ(v.patch, 0u);
    EXPECT_EQ(v.build, QStringLiteral("20B29"));
}

TEST_F(OSVersionTest, ReadsABinaryVersionFile)
{
    installFixture("SystemVersion-13.6.7-binary.plist");
    const OSVersion& v = OSVersion::systemVersion();
    // The packed form holds major from bit 24, minor from bit 16 and patch below: 13.6.7 gives
    // 218103808 + 393216 + 7 = 218497031.
    EXPECT_EQ(v.packed(), (13u << 24) + (6u << 16) + 7u);
    EXPECT_EQ(v.build, QStringLiteral("22G720"));
}

// Each row runs in a fresh record; the numbers follow the product version's parts.
TEST_F(OSVersionTest, VersionTextTable)
{
    // A part that is no number or is too large reads as 0 without disturbing the others: 14.x.2
    // gives 14.0.2. Major goes up to 4294967295, one more gives 0; minor takes 65535, while a
    // patch of 65536 gives 0. A fourth part is ignored. In 10.16.3 the 3 becomes the minor number,
    // giving 11.3.0.
    const struct {
        const char* text;
        unsigned major, minor, patch;
    } rows[] = {
        {"10.16", 11, 0, 0},
        {"10.16.3", 11, 3, 0},
        {"15", 15, 0, 0},
        {"26.0.1", 26, 0, 1},
        {"14.x.2", 14, 0, 2},
        {"beta.5", 0, 5, 0},
        {"4294967295.1", 4294967295u, 1, 0},
        {"4294967296.1", 0, 1, 0},
        {"14.65535.65536", 14, 65535, 0},
        {"14.-1", 14, 0, 0},
        {"14.5.1.9", 14, 5, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        // Without this the first row's version would be kept and every later row would compare
        // against it.
        OSVersion::singleton_version = OSVersion();
        installVersionFile(plistWithVersion(r.text));
        const OSVersion& v = OSVersion::systemVersion();
        EXPECT_EQ(v.major, r.major);
        EXPECT_EQ(v.minor, r.minor);
        EXPECT_EQ(v.patch, r.patch);
    }
}

TEST_F(OSVersionTest, UnreadableFileIsReadAgainLater)
{
    // A packed value of 0 marks a record as not yet read, so each of these calls goes to the file
    // again and none of the failures sticks.
    EXPECT_EQ(OSVersion::systemVersion().packed(), 0u) << "missing file";
    installVersionFile("not a property list");
    EXPECT_EQ(OSVersion::systemVersion().packed(), 0u) << "broken file";
    installVersionFile(plistWithVersion("abc"));
    EXPECT_EQ(OSVersion::systemVersion().packed(), 0u) << "no number";
    // The name is taken from the file even though its version holds no number.
    EXPECT_EQ(OSVersion::systemVersion().productName, QStringLiteral("macOS"));

    installFixture("SystemVersion-14.5.plist");
    EXPECT_EQ(OSVersion::systemVersion().major, 14u);
    // Once read, the record stays.
    installFixture("SystemVersion-10.16.1-compat.plist");
    EXPECT_EQ(OSVersion::systemVersion().major, 14u);
}

// The path is written as on a real system, with its leading slash, and is mapped below the test's
// root here.
void installReleaseFile(const char* relativePath, const QByteArray& content)
{
    const QString path = HX::systemPath(QString::fromLatin1(relativePath));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Without a version property list, the system's release file tells (Linux), read once.
TEST_F(OSVersionTest, TheReleaseFileWhereThereIsNoVersionPropertyList)
{
    // The comment line and the unused keys are passed over, quotes are removed, and the codename
    // becomes the build. VERSION_ID has one part, so minor and patch stay 0.
    installReleaseFile("/etc/os-release",
                       "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n# a comment\nNAME=\"Debian GNU/Linux\"\n"
                       "VERSION_ID=\"12\"\nVERSION_CODENAME=bookworm\nID=debian\n");
    const OSVersion& version = OSVersion::systemVersion();
    EXPECT_EQ(version.major, 12u);
    EXPECT_EQ(version.minor, 0u);
    EXPECT_EQ(version.productName, QStringLiteral("Debian GNU/Linux"));
    EXPECT_EQ(version.build, QStringLiteral("bookworm"));
    EXPECT_EQ(version.toString(false), QStringLiteral("12.0.0"));
    installReleaseFile("/etc/os-release", "NAME=Other\nVERSION_ID=99\n");
    EXPECT_EQ(OSVersion::systemVersion().major, 12u) << "read once";
}

TEST_F(OSVersionTest, ReleaseFileForms)
{
    // Values may stand in single quotes, double quotes or none, and an unquoted value keeps its
    // spaces. Parts are read as numbers, so 22.04 becomes 22.4.0. Without VERSION_ID the version
    // stays 0.0.0 but the name is still read.
    const struct {
        const char* path;
        const char* content;
        const char* version;
        const char* name;
    } rows[] = {
        {"/etc/os-release", "NAME='Ubuntu'\nVERSION_ID='22.04'\nBUILD_ID=x\n", "22.4.0", "Ubuntu"},
        {"/etc/os-release", "NAME=Fedora Linux\nVERSION_ID=40.1.2\n", "40.1.2", "Fedora Linux"},
        {"/usr/lib/os-release", "NAME=Debian\nVERSION_ID=\"13\"\n", "13.0.0", "Debian"},
        {"/etc/os-release", "NAME=Debian GNU/Linux\nVERSION_CODENAME=trixie\n", "0.0.0", "Debian GNU/Linux"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.content);
        // Both folders go before each row: a file left in /etc by the row before could answer for
        // the row that uses /usr/lib.
        QDir(HX::systemPath(QStringLiteral("/etc"))).removeRecursively();
        QDir(HX::systemPath(QStringLiteral("/usr/lib"))).removeRecursively();
        // Clears the version of the row before, which would otherwise be kept and returned again.
        OSVersion::getMutableSystemVersionForTests().resetVersionAfterTests();
        installReleaseFile(row.path, row.content);
        EXPECT_EQ(OSVersion::systemVersion().toString(false), QString::fromLatin1(row.version));
        EXPECT_EQ(OSVersion::systemVersion().productName, QString::fromLatin1(row.name));
    }
}

// Debian's release file names the major release only; its point release is in debian_version.
TEST_F(OSVersionTest, TheRunningSystemWithItsPointRelease)
{
    // The point release counts only when its major number agrees with VERSION_ID: 12.11 refines
    // 12, while 13.1 and trixie/sid are ignored. The text keeps the version as the file writes it,
    // so Ubuntu shows 22.04 although the numbers are 22.4.0, and it leaves out a version that is
    // not known.
    const struct {
        const char* release;
        const char* debianVersion; // none when null
        const char* version;
        const char* text;
    } rows[] = {
        {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n", "12.11\n", "12.11.0", "Debian GNU/Linux 12.11"},
        {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n", "12.4.1", "12.4.1", "Debian GNU/Linux 12.4.1"},
        {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n", nullptr, "12.0.0", "Debian GNU/Linux 12"},
        {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n", "13.1\n", "12.0.0", "Debian GNU/Linux 12"},
        {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n", "trixie/sid\n", "12.0.0", "Debian GNU/Linux 12"},
        {"NAME=Ubuntu\nVERSION_ID=\"22.04\"\n", "bookworm/sid\n", "22.4.0", "Ubuntu 22.04"},
        {"NAME=Debian GNU/Linux\nVERSION_CODENAME=trixie\n", "trixie/sid\n", "0.0.0", "Debian GNU/Linux"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.release);
        QDir(HX::systemPath(QStringLiteral("/etc"))).removeRecursively();
        OSVersion::getMutableSystemVersionForTests().resetVersionAfterTests();
        // Written after the reset, so the next systemVersion() call reads this row's files.
        installReleaseFile("/etc/os-release", row.release);
        if (row.debianVersion)
            installReleaseFile("/etc/debian_version", row.debianVersion);
        EXPECT_EQ(OSVersion::systemVersion().toString(false), QString::fromLatin1(row.version));
        EXPECT_EQ(OSVersion::systemVersion().runningSystemText(), QString::fromLatin1(row.text));
    }
    QDir(HX::systemPath(QStringLiteral("/etc"))).removeRecursively();
    OSVersion::getMutableSystemVersionForTests().resetVersionAfterTests();
    installFixture("SystemVersion-14.5.plist");
    EXPECT_TRUE(OSVersion::systemVersion().runningSystemText().isEmpty()) << "macOS says it through its platform";
}

TEST_F(OSVersionTest, AVersionPropertyListWinsOverTheReleaseFile)
{
    // Both sources are present with different majors, 12 and 14, so the result shows which one was
    // used.
    installReleaseFile("/etc/os-release", "NAME=Debian\nVERSION_ID=12\n");
    installFixture("SystemVersion-14.5.plist");
    EXPECT_EQ(OSVersion::systemVersion().major, 14u);
}

TEST_F(OSVersionTest, ConcurrentFirstCallsSeeAWholeRecord)
{
    installFixture("SystemVersion-14.5.plist");
    constexpr int kThreads = 8;
    // Holds every thread until all eight have arrived, so that their first calls overlap as far as
    // possible.
    std::latch start(kThreads);
    std::vector<QString> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop goes on changing it. Each thread writes
        // only its own element of a vector sized beforehand, so the results need no lock.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            const OSVersion& v = OSVersion::systemVersion();
            seen[i] = QStringLiteral("%1.%2.%3 %4").arg(v.major).arg(v.minor).arg(v.patch).arg(v.build);
        });
    }
    // Joining comes before the results are read, which makes the threads' writes visible here.
    for (auto& t : threads)
        t.join();
    // One text holds all the parts, so a record seen half filled would show up as a wrong text.
    for (const QString& s : seen)
        EXPECT_EQ(s, QStringLiteral("14.5.0 23F79"));
}

TEST_F(OSVersionTest, ComparesMajorThenMinor)
{
    installFixture("SystemVersion-14.5.plist");
    const OSVersion& v = OSVersion::systemVersion();
    // Read against 14.5. With orLater the system may be newer than the pair asked for, without it
    // both numbers must match. Minor counts only when the majors are equal: 11.99 is satisfied
    // because 14 is above 11, although 5 is below 99.
    const struct {
        unsigned major, minor;
        bool orLater, result;
    } rows[] = {
        {14, 0, true, true},   {14, 5, true, true},  {14, 6, true, false}, {13, 9, true, true},
        {15, 0, true, false},  {14, 5, false, true}, {14, 0, false, false}, {13, 5, false, false},
        {0, 0, true, true},    {11, 99, true, true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(v.is(r.major, r.minor, r.orLater), r.result) << r.major << "." << r.minor << " " << r.orLater;
    // Without a minor number only the major one is compared, so 14.5 is exactly 14.
    EXPECT_TRUE(v.is(14, false));
    EXPECT_TRUE(v.is(14, true));
    EXPECT_TRUE(v.is(13, true));
    EXPECT_FALSE(v.is(13, false));
    EXPECT_FALSE(v.is(15, true));
}

TEST_F(OSVersionTest, ToStringWithAndWithoutPatch)
{
    installFixture("SystemVersion-14.5.plist");
    // The argument true leaves the patch number out; false writes it even when it is 0.
    EXPECT_EQ(OSVersion::systemVersion().toString(true), QStringLiteral("14.5"));
    EXPECT_EQ(OSVersion::systemVersion().toString(false), QStringLiteral("14.5.0"));
    OSVersion other;
    other.major = 26;
    other.minor = 10;
    other.patch = 300;
    EXPECT_EQ(other.toString(false), QStringLiteral("26.10.300"));
    EXPECT_EQ(OSVersion().toString(true), QStringLiteral("0.0"));
}

TEST_F(OSVersionTest, TestHooksChangeAndResetTheProcessRecord)
{
    installFixture("SystemVersion-13.6.7-binary.plist");
    // Unlike systemVersion(), this gives the shared record itself, so changes made through it show
    // in every later read.
    OSVersion& v = OSVersion::getMutableSystemVersionForTests();
    EXPECT_EQ(&v, &OSVersion::singleton_version);
    EXPECT_EQ(v.major, 13u) << "read before it is handed out";

    v.setVersionForTests(26, 0);
    v.setEditionForTests(QStringLiteral("Server"));
    EXPECT_EQ(OSVersion::systemVersion().major, 26u);
    EXPECT_EQ(OSVersion::systemVersion().minor, 0u);
    // setVersionForTests was given major and minor only, so the 7 of 13.6.7 stays and the version
    // is now 26.0.7.
    EXPECT_EQ(OSVersion::systemVersion().patch, 7u);
    EXPECT_EQ(OSVersion::systemVersion().edition, QStringLiteral("Server"));

    v.resetVersionAfterTests();
    // The record itself is looked at here, because a call to systemVersion() would fill it again
    // from the file still installed.
    EXPECT_EQ(OSVersion::singleton_version.packed(), 0u);
    EXPECT_TRUE(OSVersion::singleton_version.build.isEmpty());
    EXPECT_TRUE(OSVersion::singleton_version.edition.isEmpty());
    EXPECT_TRUE(OSVersion::singleton_version.productName.isEmpty());
    // The next read goes to the system again.
    installFixture("SystemVersion-14.5.plist");
    EXPECT_EQ(OSVersion::systemVersion().toString(false), QStringLiteral("14.5.0"));
    EXPECT_EQ(OSVersion::systemVersion().build, QStringLiteral("23F79"));
}

} // namespace
