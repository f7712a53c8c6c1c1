// The Debian packages as cpack makes them from the build: what they carry, what they depend on
// (from the binaries' own libraries), their maintainer scripts and desktop entries (lintian and
// desktop-file-validate where installed); then the daemon's package installed by dpkg into a
// scratch root, its keys made and its unit enabled, upgraded with both kept (and a unit the
// administrator disabled left so), removed and purged; its trust store root's alone whatever was
// planted in its place; without systemd, what each step says of the daemon, and the removal
// stopping the daemon its pid file names but signalling nothing it is not sure of. Last, the
// packages' build installs none of the tests' services.
#include "support/RunProgram.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <functional>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDpkg = QStringLiteral("/usr/bin/dpkg");
const QString kDpkgDeb = QStringLiteral("/usr/bin/dpkg-deb");

QString packageVersion()
{
    return QStringLiteral(HX_PROJECT_VERSION);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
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
    explicit ScratchRoot(const QString& name = QStringLiteral("scratch")) : m_root(hxtest::tempPath(name))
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
    const QString& path() const { return m_root; }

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
    EXPECT_EQ(QFileInfo(root.at("/private/var/Halvex/trust_store")).ownerId(), ::geteuid());
    // No systemd to start it with (a scratch root): the step says that it did not start it.
    EXPECT_TRUE(out.contains("the daemon was not started")) << out.toStdString();
    EXPECT_TRUE(QFileInfo(root.at("/usr/lib/hxcld/maintainer")).isExecutable());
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
    for (const char* kept : {"/usr/local/etc", "/Library/Preferences/com.halvex.Tobrel*.plist",
                             "/Library/Preferences/com.halvex.Client.plist", "/etc/xdg/Halvex/",
                             "/private/var/Halvex", "/private/var/log/hxcld.log", "/private/var/log/hxcld,",
                             "/usr/local/etc/HalvexInstallerLogfiles"})
        EXPECT_TRUE(out.contains(kept)) << kept << "\n" << out.toStdString();
    status.clear();
    EXPECT_NE(root.dpkg({QStringLiteral("-s"), QStringLiteral("hxcld")}, &status), 0) << status.toStdString();
}

// The trust store's every file is trusted as a CA, and postinst sets its owner and mode: what was
// planted in its place is moved aside, never followed, and a folder of another account's is
// taken back; a data folder that others may write stops the configuration with a clear word.
TEST_F(DebianPackage, TheTrustStoreIsRootsAloneWhateverWasPlantedInItsPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing folders to another account needs root";
    makeDaemons();
    ASSERT_TRUE(QFileInfo::exists(daemonDeb));
    struct Case {
        const char* name;
        // Plants below the root before the installation.
        void (*plant)(const QString& root);
        bool configured;
        QByteArray said;
    };
    const Case cases[] = {
        {"a link to a private folder",
         [](const QString& root) {
             QDir().mkpath(root + "/planted");
             ::chmod(qPrintable(root + "/planted"), 0700);
             QFile::link(root + "/planted", root + "/private/var/Halvex/trust_store");
         },
         true, "was a link to "},
        {"a file",
         [](const QString& root) { writeFile(root + "/private/var/Halvex/trust_store", "not a folder"); },
         true, "was a file, not a folder; moved aside to "},
        {"a folder of another account's, open to all",
         [](const QString& root) {
             QDir().mkpath(root + "/private/var/Halvex/trust_store");
             ::chown(qPrintable(root + "/private/var/Halvex/trust_store"), 65534, 65534);
             ::chmod(qPrintable(root + "/private/var/Halvex/trust_store"), 0777);
         },
         true, "belonged to user id 65534 and is root's now"},
        {"a data folder every account may write",
         [](const QString& root) { ::chmod(qPrintable(root + "/private/var/Halvex"), 0777); },
         false, "is not root's alone (" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchRoot root(QStringLiteral("scratch-%1").arg(++n));
        QDir().mkpath(root.at("/private/var/Halvex"));
        c.plant(root.path());
        QByteArray out;
        const int code = root.dpkg({QStringLiteral("-i"), daemonDeb}, &out);
        EXPECT_TRUE(out.contains(c.said)) << out.toStdString();
        const QString store = root.at("/private/var/Halvex/trust_store");
        if (!c.configured) {
            EXPECT_NE(code, 0) << out.toStdString();
            continue;
        }
        EXPECT_EQ(code, 0) << out.toStdString();
        EXPECT_FALSE(QFileInfo(store).isSymLink());
        EXPECT_TRUE(QFileInfo(store).isDir());
        EXPECT_EQ(QFileInfo(store).ownerId(), 0u);
        EXPECT_EQ(hxtest::fileMode(store), 0755u);
        if (QFileInfo::exists(root.at("/planted")))
            EXPECT_EQ(hxtest::fileMode(root.at("/planted")), 0700u) << "the link's target was changed";
        const QStringList aside = QDir(root.at("/private/var/Halvex"))
                                      .entryList({QStringLiteral("trust_store.moved-aside.*")}, QDir::AllEntries | QDir::System);
        EXPECT_EQ(aside.size(), c.said.startsWith("belonged") ? 0 : 1) << aside.join(' ').toStdString();
    }
}

// A stand-in for the daemon: a copy of sleep installed as path, run as root; ends on SIGTERM.
class FakeDaemon {
public:
    explicit FakeDaemon(const QString& program)
    {
        QFile::remove(program);
        QFile::copy(QStringLiteral("/usr/bin/sleep"), program);
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_process.start(program, {QStringLiteral("300")});
        m_process.waitForStarted(10000);
    }
    ~FakeDaemon()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    qint64 pid() const { return m_process.processId(); }
    bool running() { return m_process.state() == QProcess::Running && !m_process.waitForFinished(0); }
    bool endsWithin(int ms) { return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms); }

private:
    QProcess m_process;
};

// A pid file as the daemon writes it (its lock file: pid, name, host), or with other content.
void writePidFile(const QString& root, qint64 pid, const QByteArray& content = {})
{
    QDir().mkpath(root + "/private/var/run");
    writeFile(root + "/private/var/run/hxcld.pid", content.isNull() ? QByteArray::number(pid) + "\nhxcld\nlocalhost\n" : content);
}

// No systemd runs in a scratch root: each step says what it did not do and what to do, the
// upgrade names the old daemon still running, and the removal stops it by its pid file.
TEST_F(DebianPackage, WithoutSystemdEachStepSaysWhatRunsAndTheRemovalStopsTheDaemon)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the daemon runs as root";
    makeDaemons();
    ASSERT_TRUE(QFileInfo::exists(daemonDeb));
    ScratchRoot root;
    QByteArray out;
    ASSERT_EQ(root.dpkg({QStringLiteral("-i"), daemonDeb}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("so the daemon was not started; write /usr/local/etc/hxcld.plist (from the sample "
                             "/usr/share/doc/hxcld/examples/hxcld.plist.sample), then start /usr/sbin/hxcld as root"))
        << out.toStdString();

    writeFile(root.at("/usr/local/etc/hxcld.plist"), "<plist/>");
    out.clear();
    ASSERT_EQ(root.dpkg({QStringLiteral("-i"), daemonDeb}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("so the daemon was not started; start /usr/sbin/hxcld as root")) << out.toStdString();
    EXPECT_FALSE(out.contains("write /usr/local/etc/hxcld.plist")) << "the file is there";

    FakeDaemon daemon(root.at("/usr/sbin/hxcld"));
    ASSERT_TRUE(daemon.running());
    writePidFile(root.path(), daemon.pid());
    out.clear();
    ASSERT_EQ(root.dpkg({QStringLiteral("-i"), daemonDeb}, &out), 0) << out.toStdString();
    const QByteArray pid = QByteArray::number(daemon.pid());
    EXPECT_TRUE(out.contains("so the daemon was not restarted: process " + pid
                             + " still runs the program it was started with; to run this version, kill -TERM " + pid
                             + ", then start /usr/sbin/hxcld as root"))
        << out.toStdString();
    EXPECT_FALSE(out.contains("was not started")) << out.toStdString();
    EXPECT_TRUE(daemon.running()) << "an upgrade without systemd leaves the daemon to the administrator";

    out.clear();
    ASSERT_EQ(root.dpkg({QStringLiteral("-r"), QStringLiteral("hxcld")}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("hxcld: stopped the daemon (process " + pid + ")")) << out.toStdString();
    EXPECT_TRUE(daemon.endsWithin(5000));
}

// The removal signals only a process of root's running this package's daemon, named by a pid
// file that no other account could have written or swapped; anything else is said and left.
TEST_F(DebianPackage, TheRemovalSignalsNoProcessItIsNotSureOf)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the daemon runs as root";
    makeDaemons();
    ASSERT_TRUE(QFileInfo::exists(daemonDeb));
    const QString maintainer = unpacked(daemonDeb) + QStringLiteral("/usr/lib/hxcld/maintainer");
    ASSERT_TRUE(QFileInfo(maintainer).isExecutable());
    const QString root = hxtest::tempPath(QStringLiteral("machine"));
    QDir().mkpath(root + "/usr/sbin");
    const QString pidFile = root + "/private/var/run/hxcld.pid";

    FakeDaemon daemon(root + "/usr/sbin/hxcld");
    QProcess unrelated;
    unrelated.start(QStringLiteral("/usr/bin/sleep"), {QStringLiteral("300")});
    ASSERT_TRUE(unrelated.waitForStarted(10000));
    const QByteArray pid = QByteArray::number(daemon.pid());
    const QByteArray other = QByteArray::number(unrelated.processId());

    struct Case {
        const char* name;
        std::function<void()> plant;
        QByteArray said;
    };
    const Case cases[] = {
        {"an unrelated process", [&] { writePidFile(root, unrelated.processId()); },
         "names process " + other + ", which is not this package's daemon (/usr/bin/sleep, user id 0); it was left alone"},
        {"a pid file that is a link",
         [&] {
             writePidFile(root, daemon.pid());
             QFile::rename(pidFile, root + "/elsewhere.pid");
             QFile::link(root + "/elsewhere.pid", pidFile);
         },
         pidFile.toUtf8() + " is a link"},
        {"a pid file others may write",
         [&] {
             writePidFile(root, daemon.pid());
             ::chmod(qPrintable(pidFile), 0666);
         },
         pidFile.toUtf8() + " is writable by other accounts (mode 666)"},
        {"a pid folder of another account's",
         [&] {
             writePidFile(root, daemon.pid());
             ::chown(qPrintable(root + "/private/var/run"), 65534, 65534);
         },
         root.toUtf8() + "/private/var/run belongs to user id 65534"},
        {"no number", [&] { writePidFile(root, 0, "-1 \n"); },
         "names no process (\"-1 \")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root + "/private").removeRecursively();
        QFile::remove(root + "/elsewhere.pid");
        c.plant();
        QByteArray out, err;
        EXPECT_EQ(hxtest::runProgram(maintainer, {QStringLiteral("stop"), root}, &out, &err), 0);
        EXPECT_TRUE(err.contains(c.said)) << out.toStdString() << err.toStdString();
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        EXPECT_TRUE(daemon.running());
        EXPECT_EQ(unrelated.state(), QProcess::Running);
    }

    // A stale file (its process gone) is passed over without a word; the sound one stops the
    // daemon.
    QDir(root + "/private").removeRecursively();
    writePidFile(root, 999999999);
    QByteArray out, err;
    EXPECT_EQ(hxtest::runProgram(maintainer, {QStringLiteral("stop"), root}, &out, &err), 0);
    EXPECT_EQ(out + err, QByteArray());
    QDir(root + "/private").removeRecursively();
    writePidFile(root, daemon.pid());
    EXPECT_EQ(hxtest::runProgram(maintainer, {QStringLiteral("stop"), root}, &out, &err), 0);
    EXPECT_EQ(out, "hxcld: stopped the daemon (process " + pid + ")\n") << err.toStdString();
    EXPECT_TRUE(daemon.endsWithin(5000));
    EXPECT_EQ(unrelated.state(), QProcess::Running);
    unrelated.kill();
    unrelated.waitForFinished(5000);
}

// The packages' build sets up what building needs and nothing the tests alone need: none of
// their services comes onto the administrator's machine, even as a dependency; the whole
// setup still installs everything.
TEST_F(DebianPackage, ThePackagesBuildInstallsNoneOfTheTestsServices)
{
    const QString setup = QStringLiteral(HX_TEST_SOURCE_DIR "/../scripts/setup");
    QByteArray build, all;
    ASSERT_EQ(hxtest::runProgram(setup, {QStringLiteral("--build"), QStringLiteral("--list")}, &build), 0);
    ASSERT_EQ(hxtest::runProgram(setup, {QStringLiteral("--list")}, &all), 0);
    const QStringList buildList = QString::fromUtf8(build).split('\n', Qt::SkipEmptyParts);
    const QStringList allList = QString::fromUtf8(all).split('\n', Qt::SkipEmptyParts);
    const QSet<QString> allSet(allList.begin(), allList.end());
    ASSERT_FALSE(buildList.isEmpty());
    for (const QString& package : buildList)
        EXPECT_TRUE(allSet.contains(package)) << package.toStdString() << " is missing from the whole setup";
    for (const char* package : {"nats-server", "prometheus-pushgateway", "nginx-light", "postgresql", "cups-daemon",
                                "libgtest-dev", "lintian"})
        EXPECT_TRUE(allSet.contains(QString::fromLatin1(package))) << package;

    // What apt would bring with them (dependencies, not recommendations: setup installs none).
    const QString aptCache = QStringLiteral("/usr/bin/apt-cache");
    if (!QFileInfo(aptCache).isExecutable())
        GTEST_SKIP() << "apt-cache is not on this machine";
    QByteArray closure;
    hxtest::runProgram(aptCache,
                       QStringList{QStringLiteral("depends"), QStringLiteral("--recurse"), QStringLiteral("--no-recommends"),
                                   QStringLiteral("--no-suggests"), QStringLiteral("--no-conflicts"), QStringLiteral("--no-breaks"),
                                   QStringLiteral("--no-replaces"), QStringLiteral("--no-enhances")}
                           + buildList,
                       &closure, nullptr, 120000);
    QSet<QString> brought;
    for (const QByteArray& line : closure.split('\n'))
        if (!line.isEmpty() && !line.startsWith(' '))
            brought.insert(QString::fromUtf8(line));
    ASSERT_TRUE(brought.contains(QStringLiteral("qt6-base-dev"))) << closure.left(2000).toStdString();
    for (const char* service : {"nats-server", "prometheus-pushgateway", "nginx-light", "nginx-common", "postgresql",
                                "postgresql-15", "cups-daemon", "dbus-daemon", "xvfb"})
        EXPECT_FALSE(brought.contains(QString::fromLatin1(service))) << service;
}

} // namespace
