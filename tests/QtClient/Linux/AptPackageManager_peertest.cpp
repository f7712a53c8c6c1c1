// The apt package manager against real apt, dpkg and gpg: a repository built with
// apt-ftparchive, signed with a throw-away key and served by nginx over TLS on loopback. apt
// and dpkg keep all their state below the test's folder (an apt configuration of its own
// through APT_CONFIG, dpkg's database through DPKG_ADMINDIR and --admindir, files unpacked
// below --instdir), so the machine's own packages and apt state are never touched.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/Linux/AptPackageManager.h"

#include "core/foundation/FilesetPropertyKeys.h"
#include "core/foundation/HXObjectType.h"
#include "core/foundation/ProcessLauncher.h"
#include "halvex/hx_gpb/HXClientMessages.pb.h"
#include "support/CertFactory.h"
#include "support/LogFile.h"
#include "support/Peer.h"
#include "support/RunProgram.h"
#include "support/TestRoot.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using HX::FilesetContainer;

// Goes into the control file, the .deb's name and the revision's properties. The paths below /opt
// and the expected log lines spell the name out, so they have to change together with it.
constexpr const char* kPackage = "halvex-demo";

// Creates missing parent folders and replaces an existing file. A failed ASSERT leaves this helper
// only; the calling test is marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

// A file that is missing or cannot be opened reads as empty, so callers can ask for a log or
// version file before it exists.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a helper program of the test; its output goes into the failure message.
void run(const QString& program, const QStringList& args, const QMap<QString, QString>& env = {},
         QByteArray* out = nullptr)
{
    QByteArray o, e;
    const int code = hxtest::runProgram(program, args, &o, &e, 120000, {}, env);
    ASSERT_EQ(code, 0) << program.toStdString() << " " << args.join(' ').toStdString() << "\n"
                       << o.toStdString() << e.toStdString();
    if (out)
        *out = o;
}

// A gpg home with one signing key, in a short path (gpg-agent's socket must fit).
struct SigningKey {
    QTemporaryDir home{QDir::tempPath() + QStringLiteral("/hxgpgXXXXXX")};
    QString fingerprint;

    void create(const QString& uid)
    {
        // The empty passphrase and the loopback pinentry keep gpg from prompting, which would hang
        // an unattended run. The key can only sign and does not expire.
        run("/usr/bin/gpg", {"--batch", "--homedir", home.path(), "--passphrase", "", "--pinentry-mode", "loopback",
                             "--quick-gen-key", uid, "ed25519", "sign", "never"});
        QByteArray listing;
        run("/usr/bin/gpg", {"--batch", "--homedir", home.path(), "--with-colons", "--list-keys"}, {}, &listing);
        // The parser under test reads gpg's listing here as well. With no key found value(0) is an
        // empty string, which the length check below turns into a failure; a full fingerprint has
        // 40 hex digits.
        fingerprint = AptPackageManager::parsePrimaryKeyFingerprints(QString::fromUtf8(listing).split('\n')).value(0);
        ASSERT_EQ(fingerprint.size(), 40) << listing.toStdString();
    }
    void exportTo(const QString& path)
    {
        QByteArray armored;
        run("/usr/bin/gpg", {"--batch", "--homedir", home.path(), "--armor", "--export", fingerprint}, {}, &armored);
        writeFile(path, armored);
    }
    // Writes both forms of signature apt knows: InRelease with the signature inside the text, and
    // Release.gpg detached beside the Release.
    void sign(const QString& release)
    {
        const QString dir = QFileInfo(release).absolutePath();
        // In batch mode gpg refuses to overwrite an output file, so signing a second publication
        // in the same folder would fail without these removals.
        QFile::remove(dir + "/InRelease");
        QFile::remove(dir + "/Release.gpg");
        const QStringList lead{"--batch", "--homedir", home.path(), "--pinentry-mode", "loopback", "--passphrase", "",
                               "--local-user", fingerprint};
        run("/usr/bin/gpg", lead + QStringList{"--clearsign", "--output", dir + "/InRelease", release});
        run("/usr/bin/gpg", lead + QStringList{"--armor", "--detach-sign", "--output", dir + "/Release.gpg", release});
    }
    // Stops the gpg-agent that key creation started for this home. The destructor's body runs
    // before its members are destroyed, so the folder and the agent's socket are still there.
    ~SigningKey()
    {
        if (home.isValid())
            hxtest::runProgram("/usr/bin/gpgconf", {"--homedir", home.path(), "--kill", "all"});
    }
};

// Gives each test its own certificate authority, web server, apt and dpkg state and signing key.
// The order in SetUp matters: the server needs its certificate, and the apt configuration needs
// the CA's path.
class AptPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = hxtest::tempRoot();
        // Paths are built as root + "/..." and compared as text with what the manager writes, so a
        // trailing slash would produce "//" and break the comparison.
        while (root.endsWith('/'))
            root.chop(1);
        // Lets the manager start the real programs by the absolute paths found in PATH; TearDown
        // withdraws the permission.
        for (const char* program : {"apt-get", "apt", "dpkg-query", "gpg"})
            HX::ProcessLauncher::allowInTests(QStandardPaths::findExecutable(QString::fromLatin1(program)));
        // Names the index folder and fills the Release's architecture list: on amd64 the index
        // lies in main/binary-amd64.
        arch = QString::fromUtf8(runOutput("/usr/bin/dpkg", {"--print-architecture"})).trimmed();

        certs = std::make_unique<hxtest::CertFactory>(hxtest::tempPath("pki"));
        ca = certs->createCa(QStringLiteral("Repository CA"));
        hxtest::CertRequest server;
        server.commonName = QStringLiteral("127.0.0.1");
        // The clients connect to an IP address, so the certificate has to carry it as an address
        // entry for the host check to pass.
        server.ipAddresses = {QStringLiteral("127.0.0.1")};
        const hxtest::IssuedCertificate serverCert = certs->issue(server);
        ASSERT_FALSE(serverCert.isNull()) << certs->error().toStdString();
        www = hxtest::tempPath("www");
        QDir().mkpath(www);
        nginx = std::make_unique<hxtest::Peer>(QStringLiteral("nginx"),
                                               QStringList{serverCert.certificatePath, serverCert.keyPath, www});
        ASSERT_TRUE(nginx->started()) << nginx->error().toStdString();
        // Makes Qt's TLS connections in this process accept the test's CA and no other. apt does
        // not use Qt's settings and gets the same CA through Acquire::https::CAInfo below.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({ca.certificate()});
        QSslConfiguration::setDefaultConfiguration(tls);

        // apt and dpkg state of the test's own
        for (const char* dir : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/apt/lists/partial",
                                "var/cache/apt/archives/partial", "var/log/apt", "etc/apt/apt.conf.d",
                                "etc/apt/preferences.d", "etc/apt/trusted.gpg.d", "etc/apt/sources.list.d", "target"})
            QDir().mkpath(root + "/" + dir);
        // An empty status file is a dpkg database with no package installed.
        writeFile(root + "/var/lib/dpkg/status", "");
        // Fills in %1, the test's root, and %2, the CA file. apt reads the package state from
        // Dir::State::status, while the dpkg it starts is pointed at the same database by
        // --admindir and unpacks below --instdir. Sandbox user root keeps apt from switching to
        // its own account for downloads, and zero retries let a refused repository fail at once.
        const QString config = QStringLiteral(
            "Dir::State \"%1/var/lib/apt/\";\n"
            "Dir::State::status \"%1/var/lib/dpkg/status\";\n"
            "Dir::Cache \"%1/var/cache/apt/\";\n"
            "Dir::Etc \"%1/etc/apt/\";\n"
            "Dir::Log \"%1/var/log/apt/\";\n"
            "APT::Sandbox::User \"root\";\n"
            "Acquire::Languages \"none\";\n"
            "Acquire::https::CAInfo \"%2\";\n"
            "Acquire::Retries \"0\";\n"
            "Dpkg::Use-Pty \"0\";\n"
            "DPkg::Options { \"--admindir=%1/var/lib/dpkg\"; \"--instdir=%1/target\"; \"--log=%1/var/log/dpkg.log\"; };\n")
                                   .arg(root, ca.certificatePath);
        writeFile(root + "/apt.conf", config.toUtf8());
        // Child processes inherit both variables. APT_CONFIG steers the apt programs;
        // DPKG_ADMINDIR covers dpkg tools that are started without --admindir.
        qputenv("APT_CONFIG", (root + "/apt.conf").toUtf8());
        qputenv("DPKG_ADMINDIR", (root + "/var/lib/dpkg").toUtf8());

        key.create(QStringLiteral("Halvex Test Repository <repo@halvex.test>"));
        // Published at the path that revision() names as the key URL, so the manager fetches it
        // from the server like a vendor's key.
        key.exportTo(www + "/keys/vendor.asc");
    }

    // The variables belong to the whole process; left set, they would point later tests at this
    // test's folders.
    void TearDown() override
    {
        qunsetenv("APT_CONFIG");
        qunsetenv("DPKG_ADMINDIR");
        HX::ProcessLauncher::clearAllowedInTests();
    }

    QByteArray runOutput(const QString& program, const QStringList& args)
    {
        QByteArray out;
        hxtest::runProgram(program, args, &out);
        return out;
    }

    QString url(const QString& path) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(nginx->port()).arg(path); }

    // Builds the package at this version into the repository "debian" (suite stable, component
    // main) and indexes it; the Release is signed by `signer` (unsigned when null).
    void publish(const QString& version, SigningKey* signer, const QString& repo = QStringLiteral("debian"))
    {
        const QString build = hxtest::tempPath("pkg-" + version);
        writeFile(build + "/DEBIAN/control",
                  QStringLiteral("Package: %1\nVersion: %2\nArchitecture: all\nMaintainer: Test <t@halvex.test>\n"
                                 "Description: demo package\n")
                      .arg(QLatin1String(kPackage), version)
                      .toUtf8());
        // The package's only payload: installedVersion() reads it back to tell which version was
        // really unpacked.
        writeFile(build + "/opt/halvex-demo/VERSION", version.toUtf8() + "\n");
        const QString base = www + "/" + repo;
        const QString pool = base + "/pool/main";
        QDir().mkpath(pool);
        // Entries in the archive are marked as owned by root, whoever builds it. Earlier versions
        // stay in the pool, so after publishing 2.0 the index lists 1.0 as well and apt has to
        // choose the newer.
        run("/usr/bin/dpkg-deb", {"--root-owner-group", "--build", build, pool + "/" + kPackage + "_" + version + "_all.deb"});
        const QString dist = base + "/dists/stable";
        // apt-ftparchive names files relative to the working folder: run from the repository.
        const QByteArray packages = runIn(base, "/usr/bin/apt-ftparchive", {"packages", "pool"});
        writeFile(dist + "/main/binary-" + arch + "/Packages", packages);
        // The Release holds checksums of the index files, so Packages must already be on disk when
        // it is generated.
        const QByteArray release = runIn(base, "/usr/bin/apt-ftparchive",
                                         {"-o", "APT::FTPArchive::Release::Suite=stable", "-o",
                                          "APT::FTPArchive::Release::Codename=stable", "-o",
                                          "APT::FTPArchive::Release::Components=main", "-o",
                                          "APT::FTPArchive::Release::Architectures=" + arch, "release", "dists/stable"});
        QFile::remove(dist + "/Release");
        writeFile(dist + "/Release", release);
        // Signed after the Release is written, as a signature covers its exact bytes. With a null
        // signer neither InRelease nor Release.gpg is made.
        if (signer)
            signer->sign(dist + "/Release");
        // nginx's Last-Modified has whole seconds: each publication gets a later one, so that
        // apt's If-Modified-Since never takes a new index for the one it has.
        const QDateTime stamp = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(60 * ++publications);
        // Runs last so that the signature files are stamped too. The first publication lies one
        // minute after the base time, the second two minutes, whichever repository they go to.
        QDirIterator files(dist, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            // setFileTime works only on an open file, hence the opening without a write.
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
    }

    // The working folder belongs to the whole process, so it is put back before the result is
    // checked. The check is an EXPECT because an ASSERT cannot be used in a function that returns
    // a value.
    QByteArray runIn(const QString& dir, const QString& program, const QStringList& args)
    {
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir);
        QByteArray out, err;
        const int code = hxtest::runProgram(program, args, &out, &err, 120000);
        QDir::setCurrent(previous);
        EXPECT_EQ(code, 0) << err.toStdString();
        return out;
    }

    // An active apt fileset revision whose properties name the package and the repository.
    QSharedPointer<FilesetContainer> revision(uint id, const QString& catalogId, const QString& repoUri,
                                              const QString& fingerprint, const QString& package = QString::fromLatin1(kPackage))
    {
        auto rev = QSharedPointer<FilesetContainer>::create(nullptr, id, 1, id, QStringLiteral("Demo"), QStringLiteral("1"),
                                                            kFSActive, 0);
        rev->containerProcessed = true;
        // A reference, so the inserts below reach the revision itself.
        PListDocument& p = rev->filesetProperties;
        p.insert(filesetSubTypeKey, int(LINUX_APT_FILESET));
        p.insert(linuxPackageName, package);
        p.insert(linuxPackageCatalogId, catalogId);
        p.insert(linuxAptRepoUri, repoUri);
        p.insert(linuxAptSuite, QStringLiteral("stable"));
        p.insert(linuxAptComponents, QStringList{QStringLiteral("main")});
        p.insert(linuxAptKeyUrl, url("/keys/vendor.asc"));
        // Given apart from the key URL, so a test can name a fingerprint that differs from the key
        // being served.
        p.insert(linuxAptKeyFingerprint, fingerprint);
        p.insert(linuxPackageUninstallWhenPassive, true);
        p.insert(linuxPackageAutoUpgrade, true);
        // Registers the revision with the process-wide catalogue under its id, by which the first
        // test later asks for the script status. The tests use different ids: 101, 200 and 201,
        // 301 and 302.
        HX::Catalog::instance()->QAaddFilesetToInventory(id, rev);
        return rev;
    }

    // Looks at the unpacked file rather than dpkg's database, as a second witness beside
    // isPackageInstalled. Empty when the package is not there.
    QString installedVersion() const
    {
        return QString::fromUtf8(contents(root + "/target/opt/halvex-demo/VERSION")).trimmed();
    }

    QString root, www, arch;
    int publications = 0;
    std::unique_ptr<hxtest::CertFactory> certs;
    hxtest::IssuedCertificate ca;
    std::unique_ptr<hxtest::Peer> nginx;
    SigningKey key;
};

// Takes one package through its whole life with a single manager: install 1.0, upgrade to 2.0,
// remove.
TEST_F(AptPeer, InstallsUpgradesAndRemovesFromTheSignedRepository)
{
    hxtest::LogFile log;
    publish(QStringLiteral("1.0"), &key);
    // The catalogue id holds a space and a slash, which must become hyphens in the file names:
    // halvex-Demo-Vendor-Apt. The fingerprint is passed in lower case although gpg prints
    // capitals, so the comparison has to ignore case.
    auto rev = revision(101, QStringLiteral("Demo Vendor/Apt"), url("/debian/"), key.fingerprint.toLower());
    AptPackageManager manager(rev.data());

    EXPECT_FALSE(manager.isPackageInstalled());
    ASSERT_EQ(manager.installPackage(), 0) << contents(manager.installerLogPath()).toStdString();
    EXPECT_TRUE(manager.isPackageInstalled());
    EXPECT_EQ(installedVersion(), "1.0");
    EXPECT_FALSE(manager.isUpgradeAvailable());

    // Our source and the verified keyring, and nothing outside the test's folders.
    const QString source = root + "/etc/apt/sources.list.d/halvex-Demo-Vendor-Apt.sources";
    // Compared whole, so an extra or missing field fails too; Signed-By ties this source to its
    // own keyring.
    EXPECT_EQ(QString::fromUtf8(contents(source)),
              QStringLiteral("Types: deb\nURIs: %1\nSuites: stable\nComponents: main\nSigned-By: %2\n")
                  .arg(url("/debian/"), root + "/etc/apt/keyrings/halvex-Demo-Vendor-Apt.gpg"));
    EXPECT_TRUE(QFileInfo::exists(root + "/etc/apt/keyrings/halvex-Demo-Vendor-Apt.gpg"));
    // The downloaded key file must be gone once its key is in the keyring.
    EXPECT_FALSE(QFileInfo::exists(hxtest::tempPath("usr/local/etc/HalvexInstallers/apt_101/halvex-Demo-Vendor-Apt.key")));
    const QStringList logLines = QString::fromUtf8(contents(manager.installerLogPath())).split('\n');
    // The package lists are refreshed before the install, which is the second apt-get command in
    // the log.
    EXPECT_EQ(logLines.value(0), "$ apt-get -o DPkg::Lock::Timeout=120 update");
    EXPECT_EQ(logLines.filter("$ apt-get ").value(1),
              "$ apt-get -o DPkg::Lock::Timeout=120 -o Dpkg::Options::=--force-confdef -o "
              "Dpkg::Options::=--force-confold install -y -- halvex-demo");
    // The payload must have gone below the target folder and not into the machine's real /opt.
    EXPECT_FALSE(QFileInfo::exists("/opt/halvex-demo"));

    const auto scripts = HX::Catalog::instance()->scriptStatus(101);
    // The two apt-get commands are reported as one script named "apt".
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_EQ(scripts[0].script_path(), "apt");
    EXPECT_EQ(scripts[0].exit_code(), 0);

    // A newer version: apt offers it, and installing again upgrades.
    publish(QStringLiteral("2.0"), &key);
    QByteArray o, e;
    // Publishing changes only the server; this refresh brings 2.0 into the test's package lists
    // before the manager is asked about an upgrade.
    ASSERT_EQ(hxtest::runProgram("/usr/bin/apt-get", {"update"}, &o, &e, 120000), 0) << e.toStdString();
    EXPECT_TRUE(manager.isUpgradeAvailable());
    ASSERT_EQ(manager.installPackage(), 0) << contents(manager.installerLogPath()).toStdString();
    EXPECT_EQ(installedVersion(), "2.0");
    EXPECT_FALSE(manager.isUpgradeAvailable());

    // Made passive: removed, and our source and keyring go with it.
    rev->status = kFSPassive;
    ASSERT_EQ(manager.uninstallPackage(), 0) << contents(manager.installerLogPath()).toStdString();
    EXPECT_FALSE(manager.isPackageInstalled());
    EXPECT_FALSE(QFileInfo::exists(root + "/target/opt/halvex-demo/VERSION"));
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_FALSE(QFileInfo::exists(root + "/etc/apt/keyrings/halvex-Demo-Vendor-Apt.gpg"));
}

// The key check succeeds in both cases, since the revision names the very key that is served. The
// refusal must therefore come from apt's check of the repository's signature.
TEST_F(AptPeer, UnsignedOrWronglySignedRepositoryIsRefused)
{
    SigningKey stranger;
    stranger.create(QStringLiteral("Someone Else <else@halvex.test>"));
    struct Case {
        const char* what;
        SigningKey* signer;
    } cases[] = {{"unsigned", nullptr}, {"signed by another key", &stranger}};
    uint id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A repository for each case, repo200 and repo201, so no signature or index of one can
        // serve the other.
        const QString repo = QStringLiteral("repo%1").arg(id);
        publish(QStringLiteral("1.0"), c.signer, repo);
        auto rev = revision(id, repo, url("/" + repo), key.fingerprint);
        AptPackageManager manager(rev.data());
        const int result = manager.installPackage();
        // The exact code is left open, but it must be neither success nor -2.
        EXPECT_NE(result, 0);
        EXPECT_NE(result, -2);
        EXPECT_FALSE(manager.isPackageInstalled());
        EXPECT_FALSE(QFileInfo::exists(root + "/target/opt/halvex-demo/VERSION"));
        const QString log = QString::fromUtf8(contents(manager.installerLogPath()));
        // The wording depends on the case and on apt: an absent signature and one by an unknown
        // key are reported differently, so one known phrase is enough.
        EXPECT_TRUE(log.contains("NO_PUBKEY") || log.contains("not signed") || log.contains("NOSPLIT")
                    || log.contains("signature"))
            << log.toStdString();
        ++id;
    }
}

TEST_F(AptPeer, KeyWhoseFingerprintDiffersNeverReachesTheKeyrings)
{
    hxtest::LogFile log;
    publish(QStringLiteral("1.0"), &key);
    SigningKey stranger;
    stranger.create(QStringLiteral("Someone Else <else@halvex.test>"));
    // The repository is properly signed and serves the key that signed it; only the fingerprint
    // named here belongs to someone else. Nothing but that mismatch can stop the install.
    auto rev = revision(301, QStringLiteral("vendor"), url("/debian"), stranger.fingerprint);
    AptPackageManager manager(rev.data());
    EXPECT_EQ(manager.installPackage(), -1);
    // Neither file may be left behind: the mismatch has to be found before anything is written to
    // apt's folders.
    EXPECT_FALSE(QFileInfo::exists(root + "/etc/apt/keyrings/halvex-vendor.gpg"));
    EXPECT_FALSE(QFileInfo::exists(root + "/etc/apt/sources.list.d/halvex-vendor.sources"));
    EXPECT_FALSE(log.containing(QStringLiteral("vendor repository bootstrap failed for halvex-demo")).isEmpty());
    EXPECT_FALSE(manager.isPackageInstalled());

    // The vendor's key file also holding an unrelated key still passes: only the named key is exported.
    writeFile(www + "/keys/vendor.asc", contents(www + "/keys/vendor.asc"));
    QByteArray both;
    run("/usr/bin/gpg", {"--batch", "--homedir", stranger.home.path(), "--armor", "--export", stranger.fingerprint}, {}, &both);
    // The old contents are read before writeFile opens and truncates the file, so the second key
    // is appended to the first.
    writeFile(www + "/keys/vendor.asc", contents(www + "/keys/vendor.asc") + both);
    // Another catalogue id gives this revision a keyring file of its own, apart from the refused
    // one.
    auto good = revision(302, QStringLiteral("vendor2"), url("/debian"), key.fingerprint);
    AptPackageManager second(good.data());
    // Called directly, since the keyring is what matters here and no package needs to be
    // installed.
    ASSERT_TRUE(second.ensureVendorRepo());
    QByteArray listing;
    run("/usr/bin/gpg", {"--batch", "--show-keys", "--with-colons", root + "/etc/apt/keyrings/halvex-vendor2.gpg"}, {}, &listing);
    // The list must hold exactly one fingerprint, which shows that the unrelated key was left out
    // of the keyring.
    EXPECT_EQ(AptPackageManager::parsePrimaryKeyFingerprints(QString::fromUtf8(listing).split('\n')),
              QStringList{key.fingerprint});
}

} // namespace
