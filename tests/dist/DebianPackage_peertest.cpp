// The Debian packages as cpack makes them from the build: what they carry, what they depend on
// (from the binaries' own libraries), their maintainer scripts and desktop entries (lintian and
// desktop-file-validate where installed); then the daemon's package installed by dpkg into a
// scratch root, its keys made and its unit enabled, upgraded with both kept (and a unit the
// administrator disabled left so), removed and purged.
#include "support/RunProgram.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString kDpkg = QStringLiteral("/usr/bin/dpkg");
const QString kDpkgDeb = QStringLiteral("/usr/bin/dpkg-deb");

QString packageVersion()
{
    return QStringLiteral(HX_PROJECT_VERSION);
}

// The packages made from the build, into the test's folder: cpack installs what is built, it
// builds nothing.
QString makePackages(const QString& components)
{
    const QString out = hxtest::tempPath(QStringLiteral("packages"));
    QByteArray stdoutText, stderrText;
    const int code = hxtest::runProgram(
        QStringLiteral(HX_CPACK_COMMAND),
        {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
         QStringLiteral(HX_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out, QStringLiteral("-D"),
         QStringLiteral("CPACK_COMPONENTS_ALL=") + components},
        &stdoutText, &stderrText, 240000);
    EXPECT_EQ(code, 0) << stdoutText.toStdString() << stderrText.toStdString();
    return out;
}

class DebianPackage : public ::testing::Test {
protected:
    void makeBoth() { place(makePackages(QStringLiteral("daemon;portal"))); }
    void makeDaemons() { place(makePackages(QStringLiteral("daemon"))); }
    void place(const QString& out)
    {
        daemonDeb = out + QStringLiteral("/hxcld_") + packageVersion() + QStringLiteral("_amd64.deb");
        portalDeb = out + QStringLiteral("/halvex-kiosk_") + packageVersion() + QStringLiteral("_amd64.deb");
    }

    static QByteArray field(const QString& deb, const char* name)
    {
        QByteArray value;
        hxtest::runProgram(kDpkgDeb, {QStringLiteral("-f"), deb, QString::fromLatin1(name)}, &value);
        return value.trimmed();
    }
    // "path -> target" for links, "path" otherwise, without the leading ".".
    static QStringList contents(const QString& deb)
    {
        QByteArray listing;
        hxtest::runProgram(kDpkgDeb, {QStringLiteral("-c"), deb}, &listing);
        QStringList paths;
        for (const QByteArray& line : listing.split('\n')) {
            const qsizetype at = line.indexOf(" ./");
            if (at >= 0 && !line.endsWith('/'))
                paths << QString::fromUtf8(line.mid(at + 2));
        }
        return paths;
    }
    // The package unpacked with its control files (DEBIAN/) into the test's folder.
    static QString unpacked(const QString& deb)
    {
        const QString folder = hxtest::tempPath(QStringLiteral("unpacked/") + QFileInfo(deb).fileName());
        if (!QFileInfo::exists(folder)) {
            QDir().mkpath(QFileInfo(folder).absolutePath());
            hxtest::runProgram(kDpkgDeb, {QStringLiteral("-R"), deb, folder});
        }
        return folder;
    }
    static QByteArray member(const QString& deb, const QString& path) { return hxtest::fileContents(unpacked(deb) + path); }

    QString daemonDeb, portalDeb;
};

TEST_F(DebianPackage, TheDaemonsPackageCarriesItsProgramsUnitSampleAndScripts)
{
    makeDaemons();
    ASSERT_TRUE(QFileInfo::exists(daemonDeb));
    EXPECT_EQ(field(daemonDeb, "Package"), "hxcld");
    EXPECT_EQ(field(daemonDeb, "Version"), packageVersion().toUtf8());
    EXPECT_EQ(field(daemonDeb, "Architecture"), "amd64");
    // From the libraries hxcld links, as apt must bring them onto a fresh machine.
    const QByteArray depends = field(daemonDeb, "Depends");
    for (const char* library : {"libc6", "libqt6core6", "libqt6network6", "libprotobuf32", "libnats3.", "libssl3",
                                "libavahi-client3", "libzstd1", "libarchive13", "openssl", "init-system-helpers"})
        EXPECT_TRUE(depends.contains(library)) << library << " in " << depends.toStdString();
    EXPECT_FALSE(depends.contains("libavahi-compat")) << depends.toStdString();
    EXPECT_FALSE(depends.contains("libqt6quick")) << "the portal's libraries are in its own package";

    const QStringList files = contents(daemonDeb);
    for (const char* path : {"/usr/sbin/hxcld", "/usr/sbin/hxcld-make-local-cache-keys",
                             "/lib/systemd/system/hxcld.service", "/usr/share/doc/hxcld/examples/hxcld.plist.sample",
                             "/usr/share/doc/hxcld/copyright", "/usr/share/doc/hxcld/changelog.gz"})
        EXPECT_TRUE(files.contains(QString::fromLatin1(path))) << path << "\n" << files.join('\n').toStdString();
    for (const QString& path : files) {
        EXPECT_FALSE(path.startsWith(QLatin1String("/usr/local"))) << path.toStdString();
        EXPECT_FALSE(path.endsWith(QLatin1String("hxcld.plist"))) << "the sample stays a sample: " << path.toStdString();
        EXPECT_FALSE(path.contains(QLatin1String("rooted")) || path.contains(QLatin1String("Kiosk"))) << path.toStdString();
    }
    const QByteArray unit = member(daemonDeb, QStringLiteral("/lib/systemd/system/hxcld.service"));
    EXPECT_TRUE(unit.contains("\nExecStart=/usr/sbin/hxcld\n")) << unit.toStdString();

    // The maintainer scripts: executable, valid shell.
    for (const char* script : {"postinst", "prerm", "postrm"}) {
        const QString path = unpacked(daemonDeb) + QStringLiteral("/DEBIAN/") + QString::fromLatin1(script);
        EXPECT_TRUE(QFileInfo(path).isExecutable()) << script;
        EXPECT_EQ(hxtest::runProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-n"), path}), 0) << script;
    }
}

TEST_F(DebianPackage, ThePortalsPackageCarriesTheRunnerLibraryAndDesktopEntries)
{
    makeBoth();
    ASSERT_TRUE(QFileInfo::exists(portalDeb));
    EXPECT_EQ(field(portalDeb, "Package"), "halvex-kiosk");
    const QByteArray depends = field(portalDeb, "Depends");
    for (const char* dependency : {"libqt6quick6", "libqt6qml6", "libqt6widgets6", "qml6-module-qtquick-controls"})
        EXPECT_TRUE(depends.contains(dependency)) << dependency << " in " << depends.toStdString();
    const QStringList files = contents(portalDeb);
    // Edits of the administrator to the login's entry survive upgrades.
    EXPECT_EQ(member(portalDeb, QStringLiteral("/DEBIAN/conffiles")), "/etc/xdg/autostart/halvex-kiosk.desktop\n");
    for (const char* path : {"/usr/bin/Halvex Kiosk", "/usr/lib/halvex/libApp.so",
                             "/usr/share/applications/com.halvex.river2.desktop",
                             "/etc/xdg/autostart/halvex-kiosk.desktop"})
        EXPECT_TRUE(files.contains(QString::fromLatin1(path))) << path << "\n" << files.join('\n').toStdString();

    // The menu's entry shows the window; the one started at login leaves it hidden.
    const QByteArray menu = member(portalDeb, QStringLiteral("/usr/share/applications/com.halvex.river2.desktop"));
    const QByteArray login = member(portalDeb, QStringLiteral("/etc/xdg/autostart/halvex-kiosk.desktop"));
    EXPECT_TRUE(menu.contains("\nExec=\"/usr/bin/Halvex Kiosk\" --show\n")) << menu.toStdString();
    EXPECT_TRUE(login.contains("\nExec=\"/usr/bin/Halvex Kiosk\"\n")) << login.toStdString();
    // The menu shows it with an icon of the desktop's theme.
    EXPECT_TRUE(menu.contains("\nIcon=system-software-install\n")) << menu.toStdString();
    const QString validate = QStringLiteral("/usr/bin/desktop-file-validate");
    if (QFileInfo(validate).isExecutable()) {
        const QString folder = unpacked(portalDeb);
        for (const char* entry : {"/usr/share/applications/com.halvex.river2.desktop", "/etc/xdg/autostart/halvex-kiosk.desktop"}) {
            QByteArray out, err;
            EXPECT_EQ(hxtest::runProgram(validate, {folder + QString::fromLatin1(entry)}, &out, &err), 0)
                << entry << out.toStdString() << err.toStdString();
        }
    }
}

TEST_F(DebianPackage, LintianFindsNoError)
{
    const QString lintian = QStringLiteral("/usr/bin/lintian");
    if (!QFileInfo(lintian).isExecutable())
        GTEST_SKIP() << "lintian is not on this machine";
    makeBoth();
    for (const QString& deb : {daemonDeb, portalDeb}) {
        QByteArray out, err;
        hxtest::runProgram(lintian, {QStringLiteral("--tag-display-limit"), QStringLiteral("0"), deb}, &out, &err, 240000);
        QStringList errors;
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("E: "))
                errors << QString::fromUtf8(line);
        }
        EXPECT_TRUE(errors.isEmpty()) << deb.toStdString() << "\n" << errors.join('\n').toStdString();
    }
}

// dpkg with its database and every file below a scratch root; the maintainer scripts run outside
// it with DPKG_ROOT naming it, as dpkg does for such roots. The libraries are the machine's.
class ScratchRoot {
public:
    ScratchRoot() : m_root(hxtest::tempPath(QStringLiteral("scratch")))
    {
        for (const char* folder : {"/var/lib/dpkg/info", "/var/lib/dpkg/updates", "/var/lib/dpkg/triggers"})
            QDir().mkpath(m_root + QString::fromLatin1(folder));
        for (const char* file : {"/var/lib/dpkg/status", "/var/lib/dpkg/available"})
            QFile(m_root + QString::fromLatin1(file)).open(QIODevice::WriteOnly);
    }
    // dpkg's exit code; its output in *out.
    int dpkg(const QStringList& args, QByteArray* out)
    {
        QByteArray err;
        const int code = hxtest::runProgram(kDpkg,
                                            QStringList{QStringLiteral("--root=") + m_root,
                                                        QStringLiteral("--force-script-chrootless"),
                                                        QStringLiteral("--force-depends"), QStringLiteral("--force-not-root"),
                                                        QStringLiteral("--log=/dev/null")}
                                                + args,
                                            out, &err, 120000);
        *out += err;
        return code;
    }
    QString at(const char* path) const { return m_root + QString::fromUtf8(path); }

private:
    QString m_root;
};

TEST_F(DebianPackage, InstalledIntoAScratchRootWithItsKeysAndUnitThenRemoved)
{
    makeDaemons();
    ASSERT_TRUE(QFileInfo::exists(daemonDeb));
    ScratchRoot root;
    const char* rsa = "/usr/local/etc/hxcld_privatekey.der";
    const char* aes = "/usr/local/etc/hxcld_symmetrickey.aes";
    const char* wants = "/etc/systemd/system/multi-user.target.wants/hxcld.service";
    const char* localUnit = "/etc/systemd/system/hxcld.service";

    QByteArray out;
    ASSERT_EQ(root.dpkg({QStringLiteral("-i"), daemonDeb}, &out), 0) << out.toStdString();
    EXPECT_TRUE(QFileInfo(root.at("/usr/sbin/hxcld")).isExecutable());
    EXPECT_TRUE(QFileInfo::exists(root.at("/lib/systemd/system/hxcld.service")));
    // The keys, root's alone, and the step's word about them in dpkg's output.
    EXPECT_EQ(hxtest::fileMode(root.at(rsa)), 0600u);
    EXPECT_EQ(hxtest::fileMode(root.at(aes)), 0600u);
    EXPECT_TRUE(out.contains("made " + root.at(rsa).toUtf8())) << out.toStdString();
    // Enabled as "systemctl enable" would; the configuration is the administrator's to write.
    EXPECT_EQ(QFileInfo(root.at(wants)).symLinkTarget(), "/lib/systemd/system/hxcld.service");
    EXPECT_FALSE(QFileInfo::exists(root.at("/usr/local/etc/hxcld.plist")));
    // The folder the administrator puts the server's CA into is there before the daemon ran.
    EXPECT_TRUE(QFileInfo(root.at("/private/var/Halvex/trust_store")).isDir());
    EXPECT_EQ(hxtest::fileMode(root.at("/private/var/Halvex/trust_store")), 0755u);
    // No systemd to start it with (a scratch root): the step says that it did not start it.
    EXPECT_TRUE(out.contains("the daemon was not started")) << out.toStdString();
    QByteArray version;
    EXPECT_EQ(hxtest::runProgram(root.at("/usr/sbin/hxcld"), {QStringLiteral("--version")}, &version), 0);
    EXPECT_EQ(version, "hxcld " + packageVersion().toUtf8() + "\n");

    // An upgrade keeps the keys, and a unit the administrator disabled stays disabled.
    const QByteArray rsaBytes = hxtest::fileContents(root.at(rsa));
    const QByteArray aesBytes = hxtest::fileContents(root.at(aes));
    ASSERT_TRUE(QFile::remove(root.at(wants)));
    out.clear();
    ASSERT_EQ(root.dpkg({QStringLiteral("-i"), daemonDeb}, &out), 0) << out.toStdString();
    EXPECT_EQ(hxtest::fileContents(root.at(rsa)), rsaBytes);
    EXPECT_EQ(hxtest::fileContents(root.at(aes)), aesBytes);
    EXPECT_TRUE(out.contains("kept " + root.at(rsa).toUtf8())) << out.toStdString();
    EXPECT_FALSE(QFileInfo(root.at(wants)).isSymLink()) << "an upgrade does not enable a disabled unit";

    // Removed: the programs and the unit go, the keys stay.
    out.clear();
    ASSERT_EQ(root.dpkg({QStringLiteral("-r"), QStringLiteral("hxcld")}, &out), 0) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root.at("/usr/sbin/hxcld")));
    EXPECT_FALSE(QFileInfo::exists(root.at("/lib/systemd/system/hxcld.service")));
    EXPECT_EQ(hxtest::fileContents(root.at(rsa)), rsaBytes);
    QByteArray status;
    root.dpkg({QStringLiteral("-s"), QStringLiteral("hxcld")}, &status);
    EXPECT_TRUE(status.contains("Status: deinstall ok config-files")) << status.toStdString();

    // Installed again after an enabled removal, then purged: the package's own records go.
    ASSERT_EQ(root.dpkg({QStringLiteral("-i"), daemonDeb}, &out), 0) << out.toStdString();
    QFile::link(QStringLiteral("/lib/systemd/system/hxcld.service"), root.at(wants));
    out.clear();
    ASSERT_EQ(root.dpkg({QStringLiteral("-P"), QStringLiteral("hxcld")}, &out), 0) << out.toStdString();
    EXPECT_FALSE(QFileInfo(root.at(wants)).isSymLink());
    EXPECT_FALSE(QFileInfo(root.at(localUnit)).isSymLink()) << "no mask is left behind by a purge";
    EXPECT_EQ(hxtest::fileContents(root.at(rsa)), rsaBytes) << "the keys outlive the package";
    // And the purge says what it kept.
    EXPECT_TRUE(out.contains("hxcld: purged; kept")) << out.toStdString();
    EXPECT_TRUE(out.contains("/private/var/Halvex")) << out.toStdString();
    status.clear();
    EXPECT_NE(root.dpkg({QStringLiteral("-s"), QStringLiteral("hxcld")}, &status), 0) << status.toStdString();
}

} // namespace
