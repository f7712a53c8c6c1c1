// `cmake --install` into a temporary DESTDIR: the daemon, the portal and its runner, the
// daemon's systemd unit, the sample configuration and the key step where the README says,
// nothing of the tests; the unit passes `systemd-analyze verify` where that program exists, and
// the sample configuration reads as the daemon's property list.
#include "core/foundation/PListDocument.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture for each TEST_F, so the install runs again before every test here. A
// failed ASSERT in SetUp makes gtest skip the test body, so the bodies can assume a finished
// install.
class Install : public ::testing::Test {
protected:
    void SetUp() override
    {
        destdir = hxtest::tempPath(QStringLiteral("destdir"));
        QByteArray out, err;
        // DESTDIR is put in front of the prefix only when files are written: a program bound for
        // /usr/local/bin lands in destdir/usr/local/bin, while the installed files still speak of
        // /usr/local.
        const int code = hxtest::runProgram(QStringLiteral(HX_CMAKE_COMMAND),
                                            {QStringLiteral("--install"), QStringLiteral(HX_BUILD_DIR), QStringLiteral("--prefix"),
                                             QStringLiteral("/usr/local")},
                                            &out, &err, 120000, {}, {{QStringLiteral("DESTDIR"), destdir}});
        ASSERT_EQ(code, 0) << out.toStdString() << err.toStdString();
    }
    // The path must begin with a slash, as none is inserted between it and destdir.
    QString at(const char* path) const { return destdir + QString::fromUtf8(path); }

    QString destdir;
};

TEST_F(Install, LaysOutTheProgramsUnitConfigurationAndKeyStep)
{
    // isExecutable is also false for a file that does not exist, so this covers presence and mode
    // at once.
    for (const char* program : {"/usr/local/sbin/hxcld", "/usr/local/bin/Halvex Kiosk", "/usr/local/sbin/hxcld-make-local-cache-keys"})
        EXPECT_TRUE(QFileInfo(at(program)).isExecutable()) << program;
    EXPECT_TRUE(QFileInfo::exists(at("/usr/local/lib/halvex/libApp.so")));
    EXPECT_TRUE(QFileInfo::exists(at("/usr/local/lib/systemd/system/hxcld.service")));
    EXPECT_TRUE(QFileInfo::exists(at("/usr/local/etc/hxcld.plist.sample")));
    EXPECT_FALSE(QFileInfo::exists(at("/usr/local/etc/hxcld.plist"))) << "a configuration in use is never replaced";
    // The unit is compared byte for byte with the one in the source tree, so the program paths
    // written there hold only for the /usr/local prefix passed in SetUp.
    EXPECT_EQ(hxtest::fileContents(at("/usr/local/lib/systemd/system/hxcld.service")),
              hxtest::fileContents(QStringLiteral(HX_TEST_SOURCE_DIR "/../dist/hxcld.service")))
        << "the unit names the programs where this prefix puts them";
    // The menu's entry opens the window, the login's starts the portal hidden.
    EXPECT_TRUE(hxtest::fileContents(at("/usr/local/share/applications/com.halvex.river2.desktop"))
                    .contains("\nExec=\"/usr/local/bin/Halvex Kiosk\" --show\n"));
    // The newlines at both ends make this match a whole line, so an entry ending in --show would
    // fail here. The quotes are needed because the program's name contains a space.
    EXPECT_TRUE(hxtest::fileContents(at("/etc/xdg/autostart/halvex-kiosk.desktop"))
                    .contains("\nExec=\"/usr/local/bin/Halvex Kiosk\"\n"));

    QStringList installed;
    // destdir is cut off each path first, so a temporary directory that itself has "test" in its
    // name does not trip the check below.
    for (QDirIterator it(destdir, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        installed << it.next().mid(destdir.size());
    for (const QString& path : installed)
        EXPECT_FALSE(path.contains(QLatin1String("rooted")) || path.contains(QLatin1String("test"))) << path.toStdString();

    // The runner finds the portal library where it was installed.
    QByteArray libraries;
    hxtest::runProgram(QStringLiteral("/usr/bin/ldd"), {at("/usr/local/bin/Halvex Kiosk")}, &libraries);
    // If ldd does not list the library, indexOf gives -1, mid returns the whole output and the
    // startsWith below fails with that output printed.
    const QByteArray app = libraries.mid(libraries.indexOf("libApp.so =>"));
    // The "bin/../lib" part shows a lookup relative to the program's own directory. An absolute
    // library path would lack destdir and fail.
    EXPECT_TRUE(app.startsWith("libApp.so => " + destdir.toUtf8() + "/usr/local/bin/../lib/halvex/libApp.so"))
        << libraries.toStdString();
}

TEST_F(Install, TheSampleConfigurationReadsAsTheDaemonsPropertyList)
{
    const PListDocument sample = PListDocument::fromPath(at("/usr/local/etc/hxcld.plist.sample"), false);
    // The server and the user may be any non-empty sample text; the port is held to one value.
    EXPECT_FALSE(sample.value(QStringLiteral("server")).toString().isEmpty());
    EXPECT_EQ(sample.value(QStringLiteral("primaryPort")).toInt(), 20015);
    EXPECT_FALSE(sample.value(QStringLiteral("hxUser")).toString().isEmpty());
    QByteArray keys;
    // Python's plistlib reads the file as a second, independent parser. Sorting a dictionary
    // yields its keys, so an added, dropped or renamed key changes the printed list.
    ASSERT_EQ(hxtest::runProgram(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral("-c"),
                                  QStringLiteral("import plistlib,sys; print(sorted(plistlib.load(open(sys.argv[1],'rb'))))"),
                                  at("/usr/local/etc/hxcld.plist.sample")},
                                 &keys),
              0);
    EXPECT_EQ(keys.trimmed(), "['debugLevel', 'hxUser', 'primaryPort', 'server']");
}

TEST_F(Install, TheUnitPassesSystemdsCheck)
{
    const QString analyze = QStringLiteral("/usr/bin/systemd-analyze");
    if (!QFileInfo(analyze).isExecutable())
        GTEST_SKIP() << "systemd-analyze is not on this machine";
    // The targets the unit names and the default ones it orders after, from the machine.
    const QString units = at("/usr/lib/systemd/system");
    // With --root, units are looked up inside destdir, so the targets must exist there too. A
    // target that is a symlink is copied as the contents of the file it points to, under the
    // link's name.
    QDir().mkpath(units);
    for (const QFileInfo& target : QDir(QStringLiteral("/usr/lib/systemd/system")).entryInfoList({QStringLiteral("*.target")}, QDir::Files))
        QFile::copy(target.absoluteFilePath(), units + QLatin1Char('/') + target.fileName());
    QByteArray out, err;
    const int code = hxtest::runProgram(analyze, {QStringLiteral("verify"), QStringLiteral("--root=") + destdir,
                                                  QStringLiteral("/usr/local/lib/systemd/system/hxcld.service")},
                                        &out, &err);
    EXPECT_EQ(code, 0) << out.toStdString() << err.toStdString();
    // A warning can leave the exit code at 0, so the output is searched for the unit's name as
    // well. Messages about other units do not count.
    EXPECT_FALSE(err.contains("hxcld.service")) << err.toStdString();
}

} // namespace
