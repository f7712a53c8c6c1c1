// The apt package manager with its programs scripted: package names that apt could read as
// options, lock failures, what an install or removal runs, logs and reports, and how the
// vendor sources are recognised, written (credentials apart) and pruned.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/Linux/AptPackageManager.h"

#include "core/foundation/FilesetPropertyKeys.h"
#include "core/foundation/HXObjectType.h"
#include "halvex/hx_gpb/HXClientMessages.pb.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using HX::FilesetContainer;

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Programs answer from a script keyed by program and first distinctive argument.
class ScriptedApt : public AptPackageManager {
public:
    using AptPackageManager::AptPackageManager;
    struct Call {
        QString program;
        QStringList arguments;
    };
    mutable QList<Call> calls;
    QMap<QString, ProcessResult> answers; // "apt-get install", "apt-get update", "dpkg-query", "apt list" ...
    bool repoUsable = true;

    ProcessResult runProcess(const QString& program, const QStringList& arguments, int) const override
    {
        calls.append({program, arguments});
        for (const char* word : {"update", "install", "remove", "list"}) {
            if (arguments.contains(word)) {
                return answers.value(program + QLatin1Char(' ') + QLatin1String(word), {0, {}});
            }
        }
        return answers.value(program, {0, {}});
    }
    bool ensureVendorRepo() override { return repoUsable; }
};

class AptManagerTest : public ::testing::Test {
protected:
    QSharedPointer<FilesetContainer> revision(uint id, const QString& package, const QString& catalogId = "vendor",
                                              const QString& uri = "https://repo.example.test/debian",
                                              FilesetStatusValue status = kFSActive)
    {
        auto rev = QSharedPointer<FilesetContainer>::create(nullptr, id, 3, id, QStringLiteral("Demo"),
                                                            QStringLiteral("1"), status, 0);
        rev->containerProcessed = true;
        PListDocument& p = rev->filesetProperties;
        p.insert(filesetSubTypeKey, int(LINUX_APT_FILESET));
        p.insert(linuxPackageName, package);
        p.insert(linuxPackageCatalogId, catalogId);
        p.insert(linuxAptRepoUri, uri);
        p.insert(linuxAptSuite, QStringLiteral("stable"));
        p.insert(linuxAptComponents, QStringList{QStringLiteral("main"), QStringLiteral("extra")});
        p.insert(linuxPackageUninstallWhenPassive, true);
        HX::Catalog::instance()->QAaddFilesetToInventory(id, rev);
        return rev;
    }
    QString root() const
    {
        QString r = hxtest::tempRoot();
        while (r.endsWith('/'))
            r.chop(1);
        return r;
    }
};

TEST_F(AptManagerTest, PackageNamesFollowDebianPolicy)
{
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"halvex-demo", true}, {"libstdc++6", true}, {"g++", true},       {"python3.11", true}, {"0ad", true},
        {"-y", false},         {"--purge", false},   {"-oAPT::X=1", false}, {"a", false},        {"", false},
        {"Zoom", false},       {"foo bar", false},   {"foo:amd64", false}, {"foo=1.0", false},  {".hidden", false},
        {"+plus", false},      {"foo\n", false},     {"foo/stable", false}, {"fo_o", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AptPackageManager::isValidPackageName(QString::fromUtf8(c.name)), c.valid) << c.name;

    // And apt-get is told where the options end.
    EXPECT_EQ(AptPackageManager::getInstallParams("pkg").mid(6), (QStringList{"install", "-y", "--", "pkg"}));
    EXPECT_EQ(AptPackageManager::getUninstallParams("pkg").mid(6), (QStringList{"remove", "-y", "--", "pkg"}));
}

TEST_F(AptManagerTest, NamesThatAreNoPackageNamesRunNothingAndReportFailure)
{
    hxtest::LogFile log;
    for (const QString& name : {QString(), QStringLiteral("--allow-unauthenticated"), QStringLiteral("-y")}) {
        SCOPED_TRACE(name.toStdString());
        HX::Catalog::resetInstanceForTests();
        auto rev = revision(7, name);
        ScriptedApt apt(rev.data());
        EXPECT_EQ(apt.installPackage(), -1);
        EXPECT_TRUE(apt.calls.isEmpty());
        EXPECT_FALSE(apt.isPackageInstalled());
        EXPECT_FALSE(apt.isUpgradeAvailable());
        const auto scripts = HX::Catalog::instance()->scriptStatus(7);
        ASSERT_EQ(scripts.size(), 1);
        EXPECT_EQ(scripts[0].exit_code(), -1);
        EXPECT_EQ(scripts[0].script_path(), "apt");
    }
    EXPECT_FALSE(log.containing("linux apt fileset has no package name").isEmpty());
}

TEST_F(AptManagerTest, LockFailures)
{
    struct Case {
        int exit;
        QStringList lines;
        bool lock;
    } cases[] = {
        {100, {"E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 42 (apt)"}, true},
        {100, {"Reading package lists...", "E: Could not get lock /var/cache/apt/archives/lock"}, true},
        {100, {"E: Unable to locate package foo"}, false},
        {100, {"W: waiting for /var/lib/dpkg/lock", "E: Unable to locate package foo"}, false},
        {100, {"e: /var/lib/dpkg/lock"}, false},
        {1, {"E: Could not get lock /var/lib/dpkg/lock-frontend"}, false},
        {0, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AptPackageManager::isLockFailure(c.exit, c.lines), c.lock) << c.lines.join('|').toStdString();
}

TEST_F(AptManagerTest, InstallRunsUpdateThenInstallAndLogsBoth)
{
    auto rev = revision(12, "halvex-demo");
    ScriptedApt apt(rev.data());
    apt.answers["apt-get update"] = {100, {"E: Failed to fetch something"}};
    apt.answers["apt-get install"] = {0, {"Setting up halvex-demo (1.0) ..."}};
    EXPECT_EQ(apt.installPackage(), 0);
    QStringList programs;
    for (const auto& call : apt.calls)
        programs << call.program;
    EXPECT_EQ(programs, (QStringList{"apt-get", "apt-get"}));
    EXPECT_EQ(apt.calls[1].arguments, AptPackageManager::getInstallParams("halvex-demo"));
    EXPECT_EQ(contents(apt.installerLogPath()),
              "$ apt-get -o DPkg::Lock::Timeout=120 update\nE: Failed to fetch something\n"
              "$ apt-get -o DPkg::Lock::Timeout=120 -o Dpkg::Options::=--force-confdef -o "
              "Dpkg::Options::=--force-confold install -y -- halvex-demo\nSetting up halvex-demo (1.0) ...\n");

    apt.answers["apt-get install"] = {100, {"E: Could not get lock /var/lib/dpkg/lock-frontend"}};
    EXPECT_EQ(apt.installPackage(), -2);
    apt.answers["apt-get install"] = {100, {"E: Unable to locate package halvex-demo"}};
    EXPECT_EQ(apt.installPackage(), 100);
    EXPECT_EQ(HX::Catalog::instance()->scriptStatus(12).value(0).exit_code(), 100);

    apt.repoUsable = false;
    apt.calls.clear();
    EXPECT_EQ(apt.installPackage(), -1);
    EXPECT_TRUE(apt.calls.isEmpty());
}

TEST_F(AptManagerTest, RemovalFollowsUninstallWhenPassiveAndWhatIsInstalled)
{
    auto rev = revision(14, "halvex-demo");
    ScriptedApt apt(rev.data());
    rev->filesetProperties.insert(linuxPackageUninstallWhenPassive, false);
    EXPECT_EQ(apt.uninstallPackage(), 0);
    EXPECT_TRUE(apt.calls.isEmpty());
    EXPECT_TRUE(HX::Catalog::instance()->scriptStatus(14).isEmpty());

    rev->filesetProperties.insert(linuxPackageUninstallWhenPassive, true);
    apt.answers["dpkg-query"] = {1, {"dpkg-query: no packages found matching halvex-demo"}};
    EXPECT_EQ(apt.uninstallPackage(), 0);
    ASSERT_EQ(apt.calls.size(), 1);
    EXPECT_EQ(apt.calls[0].arguments, (QStringList{"-W", "-f=${Status}\n", "halvex-demo"}));
    EXPECT_EQ(HX::Catalog::instance()->scriptStatus(14).value(0).exit_code(), 0);

    apt.answers["dpkg-query"] = {0, {"install ok installed"}};
    apt.answers["apt-get remove"] = {100, {"E: Sub-process /usr/bin/dpkg returned an error code (1)"}};
    EXPECT_EQ(apt.uninstallPackage(), 100);
    EXPECT_EQ(apt.calls.last().arguments, AptPackageManager::getUninstallParams("halvex-demo"));
    EXPECT_TRUE(contents(apt.installerLogPath()).startsWith("$ apt-get -o DPkg::Lock::Timeout=120 -o"));
}

TEST_F(AptManagerTest, InstalledAndUpgradableFromDpkgAndApt)
{
    auto rev = revision(15, "lib");
    ScriptedApt apt(rev.data());
    struct Case {
        AptPackageManager::ProcessResult dpkg, list;
        bool installed, upgradable;
    } cases[] = {
        {{0, {"install ok installed"}}, {0, {"Listing...", "lib/stable 2.0 amd64 [upgradable from: 1.0]"}}, true, true},
        {{0, {"hold ok installed"}}, {0, {"lib/stable 2.0 amd64 [upgradable from: 1.0]"}}, true, false},
        {{0, {"deinstall ok config-files", "install ok installed"}}, {0, {"libfoo/stable 2.0 amd64"}}, true, false},
        {{1, {}}, {0, {"Listing..."}}, false, false},
        {{0, {"install ok installed"}}, {100, {"lib/stable 2.0 amd64"}}, true, false},
    };
    for (const Case& c : cases) {
        apt.answers["dpkg-query"] = c.dpkg;
        apt.answers["apt list"] = c.list;
        EXPECT_EQ(apt.isPackageInstalled(), c.installed) << c.dpkg.lines.join('|').toStdString();
        EXPECT_EQ(apt.isUpgradeAvailable(), c.upgradable) << c.list.lines.join('|').toStdString();
    }
}

TEST_F(AptManagerTest, RepositoryKeysAndSafeIds)
{
    EXPECT_EQ(repositoryKey("https://user:pw@host/debian/"), "host/debian");
    EXPECT_EQ(repositoryKey("http://host/debian"), "host/debian");
    EXPECT_EQ(repositoryKey("http://host:8080/debian"), "host:8080/debian");
    EXPECT_EQ(repositoryKey("http://Host/debian"), "Host/debian");
    EXPECT_EQ(repositoryKey("http://host/a@b"), "host/a@b");
    EXPECT_EQ(sanitizeId("My Vendor/Repo"), "My-Vendor-Repo");
    EXPECT_EQ(sanitizeId(""), "unknown");
    EXPECT_EQ(sanitizeId("../x"), "..-x");

    auto rev = revision(16, "p", "My Vendor/Repo");
    AptPackageManager apt(rev.data());
    EXPECT_EQ(apt.sourcesPath(), root() + "/etc/apt/sources.list.d/halvex-My-Vendor-Repo.sources");
    EXPECT_EQ(apt.keyringPath(), root() + "/etc/apt/keyrings/halvex-My-Vendor-Repo.gpg");
}

TEST_F(AptManagerTest, WhichSourcesDeclareARepository)
{
    const QString uri = "https://repo.example.test/debian/";
    struct Case {
        const char* what;
        const char* text;
        bool deb822, acceptUnsigned, declares;
    } cases[] = {
        {"signed one-line", "deb [arch=amd64 signed-by=/usr/share/keyrings/v.gpg] https://repo.example.test/debian stable main", false, false, true},
        {"options split over words", "deb [ arch=amd64 Signed-By=/k.gpg ] http://repo.example.test/debian/ stable main", false, false, true},
        {"unsigned one-line", "deb https://repo.example.test/debian stable main", false, false, false},
        {"unsigned one-line accepted", "deb https://repo.example.test/debian stable main", false, true, true},
        {"empty signed-by", "deb [signed-by=] https://repo.example.test/debian stable main", false, false, false},
        {"commented out", "# deb [signed-by=/k] https://repo.example.test/debian stable main", false, true, false},
        {"other suite", "deb [signed-by=/k] https://repo.example.test/debian testing main", false, true, false},
        {"other port", "deb [signed-by=/k] https://repo.example.test:8443/debian stable main", false, true, false},
        {"deb-src with credentials", "deb-src [signed-by=/k] https://u:p@repo.example.test/debian stable", false, false, true},
        {"stanza", "Types: deb\nURIs: https://repo.example.test/debian\nSuites: stable\nComponents: main\nSigned-By: /k.gpg\n", true, false, true},
        {"stanza disabled", "Types: deb\nURIs: https://repo.example.test/debian\nSuites: stable\nEnabled: No\nSigned-By: /k.gpg\n", true, true, false},
        {"stanza continued URIs", "Types: deb\nURIs: https://other.test/x\n https://repo.example.test/debian\nSuites: stable\nSigned-By: /k\n", true, false, true},
        {"stanza unsigned", "Types: deb\r\nURIs: https://repo.example.test/debian\r\nSuites: stable\r\n", true, false, false},
        {"second stanza", "Types: deb\nURIs: https://a.test/\nSuites: stable\nSigned-By: /k\n\n# note\nTypes: deb-src deb\nURIs: https://repo.example.test/debian\nSuites: old stable\nSigned-By: /k\n", true, false, true},
        {"one-line text read as stanza", "deb [signed-by=/k] https://repo.example.test/debian stable main", true, true, false},
        {"types missing", "URIs: https://repo.example.test/debian\nSuites: stable\nSigned-By: /k\n", true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AptPackageManager::declaresRepo(c.text, c.deb822, uri, "stable", c.acceptUnsigned), c.declares) << c.what;
    EXPECT_FALSE(AptPackageManager::declaresRepo("deb https://repo.example.test/debian stable", false, uri, "", true));
}

TEST_F(AptManagerTest, PrimaryKeyFingerprintsOnly)
{
    const QStringList listing{
        "tru::1:1700000000:0:3:1:5",
        "pub:-:255:22:AAAA0000BBBB1111:1700000000:::-:::scSC::::::23::0:",
        "fpr:::::::::0123 4567 89ab cdef 0123 4567 89AB CDEF 0123 4567:",
        "uid:-::::1700000000::HASH::Vendor <v@test>::::::::::0:",
        "sub:-:255:18:CCCC:1700000000::::::e::::::23:",
        "fpr:::::::::FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF:",
        "pub:-:255:22:DDDD:1700000000:::-:::scSC::::::23::0:",
        "fpr:::::::::",
    };
    EXPECT_EQ(AptPackageManager::parsePrimaryKeyFingerprints(listing),
              QStringList{"0123456789ABCDEF0123456789ABCDEF01234567"});
}

TEST_F(AptManagerTest, SourceFileHoldsNoCredentialsAndRefusesLineBreaks)
{
    hxtest::LogFile log;
    auto rev = revision(20, "p", "vendor", "https://alice:s3cr%40t@repo.example.test/debian");
    AptPackageManager apt(rev.data());
    ASSERT_TRUE(apt.writeSourcesFile());
    const QString text = QString::fromUtf8(contents(apt.sourcesPath()));
    EXPECT_EQ(text, "Types: deb\nURIs: https://repo.example.test/debian\nSuites: stable\nComponents: main extra\n"
                    "Signed-By: " + apt.keyringPath() + "\n");
    EXPECT_EQ(contents(apt.authPath()), "machine repo.example.test/debian login alice password s3cr@t\n");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(apt.authPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    for (const QString& line : log.messages())
        EXPECT_FALSE(line.contains("s3cr")) << line.toStdString();

    // Credentials dropped from the fileset: their file goes.
    rev->filesetProperties.insert(linuxAptRepoUri, QStringLiteral("https://repo.example.test/debian"));
    ASSERT_TRUE(apt.writeSourcesFile());
    EXPECT_FALSE(QFileInfo::exists(apt.authPath()));

    rev->filesetProperties.insert(linuxAptRepoUri, QStringLiteral("https://repo.example.test/debian\nSigned-By: /evil"));
    const QByteArray before = contents(apt.sourcesPath());
    EXPECT_FALSE(apt.writeSourcesFile());
    EXPECT_EQ(contents(apt.sourcesPath()), before);
    EXPECT_FALSE(log.containing("refusing to write apt source, a repository field contains a line break").isEmpty());
    rev->filesetProperties.insert(linuxAptRepoUri, QStringLiteral("https://repo.example.test/debian"));
    rev->filesetProperties.insert(linuxAptComponents, QStringList{"main\rTypes: deb-src"});
    EXPECT_FALSE(apt.writeSourcesFile());
}

TEST_F(AptManagerTest, PruningKeepsOneOwnSourcePerRepositoryInUse)
{
    const QString r = root();
    auto first = revision(30, "a", "alpha", "https://repo.example.test/debian/");
    auto second = revision(31, "b", "beta", "https://repo.example.test/debian");
    auto passive = revision(32, "c", "gamma", "https://gone.example.test/debian", kFSPassive);
    auto other = revision(33, "d", "delta", "https://listed.example.test/debian");
    for (const auto& rev : {first, second, passive, other}) {
        AptPackageManager apt(rev.data());
        ASSERT_TRUE(apt.writeSourcesFile());
        writeFile(apt.keyringPath(), "key");
    }
    writeFile(r + "/etc/apt/sources.list",
              "deb [signed-by=/usr/share/keyrings/d.gpg] https://listed.example.test/debian stable main\n");
    writeFile(r + "/etc/apt/sources.list.d/zz-unrelated.list", "deb https://elsewhere.test/debian stable main\n");

    AptPackageManager::pruneVendorRepos(r, AptPackageManager::reposInUse(0));
    const QStringList left = QDir(r + "/etc/apt/sources.list.d").entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{"halvex-alpha.sources", "zz-unrelated.list"}));
    EXPECT_EQ(QDir(r + "/etc/apt/keyrings").entryList(QDir::Files, QDir::Name), QStringList{"halvex-alpha.gpg"});

    // Leaving out the one that still needs it prunes it as well.
    AptPackageManager::pruneVendorRepos(r, AptPackageManager::reposInUse(30));
    AptPackageManager::pruneVendorRepos(r, AptPackageManager::reposInUse(31));
    EXPECT_TRUE(QFileInfo::exists(r + "/etc/apt/sources.list.d/halvex-alpha.sources"));
    second->status = kFSPassive;
    AptPackageManager::pruneVendorRepos(r, AptPackageManager::reposInUse(30));
    EXPECT_FALSE(QFileInfo::exists(r + "/etc/apt/sources.list.d/halvex-alpha.sources"));
}

TEST_F(AptManagerTest, NothingIsPrunedWhileAnActiveContainerDoesNotLoad)
{
    const QString r = root();
    auto rev = revision(40, "a", "alpha");
    {
        AptPackageManager apt(rev.data());
        ASSERT_TRUE(apt.writeSourcesFile());
    }
    auto broken = QSharedPointer<FilesetContainer>::create(nullptr, 41, 1, 41, "Broken", "1", kFSActive, 0);
    HX::Catalog::instance()->QAaddFilesetToInventory(41, broken);
    EXPECT_FALSE(AptPackageManager::reposInUse(40).has_value());
    AptPackageManager::pruneVendorRepos(r, AptPackageManager::reposInUse(40));
    EXPECT_TRUE(QFileInfo::exists(r + "/etc/apt/sources.list.d/halvex-alpha.sources"));
}

TEST_F(AptManagerTest, AnotherSourceDeclaringTheRepositoryIsLeftToDoTheJob)
{
    const QString r = root();
    auto rev = revision(50, "p", "m-vendor", "https://repo.example.test/debian");
    AptPackageManager apt(rev.data());
    const QString unsignedLine = "deb https://repo.example.test/debian/ stable main\n";
    struct Case {
        const char* what;
        const char* file;
        QString text;
        bool declares;
    } cases[] = {
        // unsigned lines count only in files that order after our own ("halvex-m-vendor.sources")
        {"unsigned, ordered before", "a-vendor.list", unsignedLine, false},
        {"unsigned, ordered after", "z-vendor.list", unsignedLine, true},
        {"signed, ordered before", "a-vendor.list", "deb [signed-by=/k.gpg] https://repo.example.test/debian stable main\n", true},
        {"signed in the main list", nullptr, "deb [signed-by=/k.gpg] https://repo.example.test/debian stable main\n", true},
        {"unsigned in the main list", nullptr, unsignedLine, false},
        {"not a source file", "z-vendor.txt", unsignedLine, false},
        {"deb822 file", "b.sources", "Types: deb\nURIs: https://repo.example.test/debian\nSuites: stable\nSigned-By: /k\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(r + "/etc/apt").removeRecursively();
        writeFile(c.file ? r + "/etc/apt/sources.list.d/" + c.file : r + "/etc/apt/sources.list", c.text.toUtf8());
        EXPECT_EQ(apt.hasForeignVendorRepo(), c.declares);
    }
    // Our own file never counts for itself.
    QDir(r + "/etc/apt").removeRecursively();
    ASSERT_TRUE(apt.writeSourcesFile());
    EXPECT_FALSE(apt.hasForeignVendorRepo());
}

} // namespace
