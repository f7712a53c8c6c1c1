/*
 * Checks where the product looks for its programs, keys, logs and data, and which folders get
 * created on the way. Paths depend on three settings: the layout (source tree or installed), the
 * system root put in front of absolute paths, and the home folder. Each test fixes those it needs
 * before asking for a path. The setup functions fill global path variables and create folders, so
 * their tests compare the variables and then look at the disk. Ownership and permission cases act
 * differently when run as root.
 */
#include "core/foundation/InstallPaths.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/HalvexVersion.h"
#include "core/foundation/Logger.h"
#include "core/foundation/SystemRoot.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantList>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Follows links, so a link to a folder counts as one. A missing path gives false.
bool isFolder(const QString& path)
{
    return QFileInfo(path).isDir();
}

// Looks at the entry itself without following it, so even a link to nowhere exists. This makes it
// a stricter proof that nothing was created than a check that follows links.
bool existsAt(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Makes the parent folders first and replaces an existing file. A failed ASSERT leaves this helper
// alone; the calling test carries on.
void writeFile(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Builds the smallest document from which a platform can be read: one requirement, stored as a key
// followed by its value.
PListDocument filesetFor(const char* platform)
{
    PListDocument doc;
    doc.insert(requirementsKey, QVariantList{platformKey, QString::fromLatin1(platform)});
    return doc;
}

// Puts the user's home folder (and so the console's data folders and settings) in the test's root.
QString useTemporaryHome()
{
    const QString home = hxtest::tempPath("home/me");
    QDir().mkpath(home);
    // Both variables must be set before the code under test is asked for a home or settings path.
    // They stay changed for the rest of the process.
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
    return home;
}

// Switches the tests that use it to the installed layout. Clearing the override afterwards matters
// because it is process-wide, and the source tree test relies on the default.
class InstalledLayout : public ::testing::Test {
protected:
    void SetUp() override { HX::setSourceTreeLayoutForTests(false); }
    void TearDown() override { HX::setSourceTreeLayoutForTests(std::nullopt); }
};

TEST(InstallPaths, UnitTestsUseTheSourceTree)
{
    const QString programs = HalvexSourceDir() + "/MDM/out";
    EXPECT_EQ(getHalvexProgramsPath(), programs);
    EXPECT_EQ(getCertsDir(), programs + "/certs");
    EXPECT_EQ(getSSLServerKeyPath(), programs + "/certs/server.key");
    EXPECT_EQ(getPythonBinaryPath(), programs + "/python/bin/python");
    // A Qt resource path, not a file on disk. The suffix passed in has no effect in this layout.
    EXPECT_EQ(getDBEncryptionKeyPath("_v2"), ":/hxcld_symmetrickey.aes");
}

TEST_F(InstalledLayout, ProgramsCertificatesAndKeys)
{
    // With "/" as root the paths come out as on a real machine. It has to be set before the table,
    // whose rows call the functions while it is being built.
    HX::setSystemRoot("/");
    const struct {
        QString path;
        const char* expected;
    } rows[] = {
        {getHalvexProgramsPath(), "/usr/local/halvex"},
        {getCertsDir(), "/usr/local/halvex/certs"},
        {getCAForClientsCertPath(), "/usr/local/halvex/certs/ca_for_clients.crt"},
        {getNatsServerCertPath(), "/usr/local/halvex/certs/nats_server.crt"},
        {getNatsServerKeyPath(), "/usr/local/halvex/certs/nats_server.key"},
        {getSSLServerCertPath(), "/usr/local/halvex/certs/server.crt"},
        {getSSLServerKeyPath(), "/usr/local/halvex/certs/server.key"},
        {getDBEncryptionKeyPath("_v2"), "/usr/local/halvex/certs/db_symmetric_key_v2.aes"},
        {getDBEncryptionKeyPath(""), "/usr/local/halvex/certs/db_symmetric_key.aes"},
        {getPythonBinaryPath(), "/usr/local/halvex/python/bin/python"},
        {getEMMAndroidEnabledFlagFilePath(), "/usr/local/halvex/EMMAndroidEnabled"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.path, QString::fromUtf8(row.expected));
}

// Sets no root itself and so relies on the temporary root already being in force when the test
// starts.
TEST_F(InstalledLayout, ResolvesBelowTheSystemRoot)
{
    EXPECT_EQ(getHalvexProgramsPath(), hxtest::tempRoot() + "/usr/local/halvex");
    EXPECT_EQ(getDBEncryptionKeyPath("_v2"), hxtest::tempRoot() + "/usr/local/halvex/certs/db_symmetric_key_v2.aes");
    EXPECT_EQ(UnixClientInstallersPath(), hxtest::tempRoot() + "/usr/local/etc/HalvexInstallers");
    EXPECT_EQ(logRootPath().path(), hxtest::tempRoot() + "/private/var/log");
}

// Exactly "1" chooses the source tree outside unit tests; unit tests always use it.
TEST(InstallPaths, RunFromSourcesChoosesTheSourceTreeOnlyWhenExactlyOne)
{
    // The near misses "1 " and "11" rule out trimming and prefix matching. In the last two rows
    // unit testing wins even over an empty value or "0".
    const struct {
        bool unitTesting;
        const char* value;
        bool sourceTree;
    } rows[] = {
        {false, "1", true},   {false, "yes", false}, {false, "1 ", false}, {false, "0", false},
        {false, "", false},   {false, "11", false},  {true, "", true},     {true, "0", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(HX::sourceTreeLayoutChosen(row.unitTesting, row.value), row.sourceTree)
            << row.unitTesting << " \"" << row.value << '"';
}

TEST(InstallPaths, FixedPathsAndNames)
{
    HX::setSystemRoot("/");
    // Must run before the table is built, since several rows are derived from the home folder.
    const QString home = useTemporaryHome();
    const struct {
        QString path;
        QString expected;
    } rows[] = {
        {getClientPath(), "/usr/local/sbin/Halvex.app/Contents/MacOS/hxcld"},
        {getClientUpgraderPath(), "/usr/local/sbin/hxcld-upgrader.app/Contents/MacOS/hxcld-upgrader"},
        {getHalvexControlPath(), "/usr/local/bin/hxcontrol"},
        {InstallersFolderName(), "HalvexInstallers"},
        {UnixClientInstallersPath(), "/usr/local/etc/HalvexInstallers"},
        {MSClientInstallersPath(), "Documents and Settings/All Users/Application Data/Halvex/HXClient/HalvexInstallers"},
        {logRootPath().path(), "/private/var/log"},
        {getDravikNatsLogPath(), "/private/var/log"},
        {getUnixScriptBaseFolder(), "/var/scripts/"},
        {GetBaseServerPath(), "/usr/local/halvex/duduvorid"},
        {GetBaseDravikPath(), "/hxdravik"},
        {GetOrganizationName(), "Halvex"},
        {GetAppDataPath(), home + "/Library/Application Support"},
        {HX_ADMIN_APP_DATA_PATH(), home + "/Library/Application Support/Halvex"},
        {GetSnapforgeAssistantPath(), home + "/Library/Application Support/Halvex/SnapforgeAssistant"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.path, row.expected);
    EXPECT_EQ(getScriptsBaseFolderList(),
              (QStringList{home + "/Library/Application Support\\Halvex\\scripts\\", "/var/scripts/"}));
}

TEST(InstallPaths, ScriptsFolderOnTheAdminSideFollowsTheScriptPlatform)
{
    HX::setSystemRoot("/");
    // Of these platforms only "windows" leads to the ProgramData folder. The others, and a
    // document naming no platform, get the Unix folder. The largest 32-bit id must print as
    // 4294967295, not as -1.
    EXPECT_EQ(getScriptsPathOnAdminSide(42, filesetFor("osxKey")), "/var/scripts/42");
    EXPECT_EQ(getScriptsPathOnAdminSide(42, filesetFor("windows")), "/ProgramData/Halvex/scripts/42");
    EXPECT_EQ(getScriptsPathOnAdminSide(42, filesetFor("linux")), "/var/scripts/42");
    EXPECT_EQ(getScriptsPathOnAdminSide(4294967295u, PListDocument()), "/var/scripts/4294967295");
}

TEST(InstallPaths, SetupPathCreatesTheFolderOnly)
{
    const QString folder = hxtest::tempPath("a/b/c");
    QString out;
    // An empty name means that the folder itself is the result, so the path handed back has
    // nothing appended.
    EXPECT_TRUE(setupHalvexPath(folder, QString(), out, true, false));
    EXPECT_EQ(out, folder);
    EXPECT_TRUE(isFolder(folder));

    const QString other = hxtest::tempPath("d/e");
    // The fourth argument governs the named entry alone: the folder is still made, and the path to
    // "c.log" is still filled in.
    EXPECT_TRUE(setupHalvexPath(other, "c.log", out, false, false));
    EXPECT_EQ(out, other + "/c.log");
    EXPECT_TRUE(isFolder(other));
    EXPECT_FALSE(existsAt(out)) << "nothing is made at the named path without create";
}

TEST(InstallPaths, SetupPathCreatesTheNamedFolder)
{
    const QString folder = hxtest::tempPath("x");
    QString out;
    EXPECT_TRUE(setupHalvexPath(folder, "Data Folder", out, true, false));
    EXPECT_EQ(out, folder + "/Data Folder");
    EXPECT_TRUE(isFolder(out));
    // Something already there is fine, whatever it is.
    writeFile(folder + "/taken");
    // The name is taken by a plain file. The call succeeds and leaves it a file, so success
    // doesn't promise a folder at the returned path.
    EXPECT_TRUE(setupHalvexPath(folder, "taken", out, true, false));
    EXPECT_FALSE(isFolder(out));
}

TEST(InstallPaths, SetupPathReportsAFolderThatCannotBeMade)
{
    // A file where a parent folder should be makes creation fail for every user, root included,
    // which withdrawn permissions would not.
    writeFile(hxtest::tempPath("plain"));
    const QString folder = hxtest::tempPath("plain/below");
    // No log file is given here; the message is looked for on standard output instead.
    dlog_init(QString(), DEBUG, true, "test");
    ::testing::internal::CaptureStdout();
    QString out;
    const bool ok = setupHalvexPath(folder, "sub", out, true, false);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    // The path is filled in even when the call fails, and the message quotes it.
    EXPECT_EQ(out, folder + "/sub");
    EXPECT_NE(log.find(qPrintable(qstr("Failed to setup halvex path %1, possible directory create problem - you have "
                                       "root permissions, right?",
                                       out))),
              std::string::npos)
        << log;
    // Without create, a missing folder is not a failure of this step.
    EXPECT_TRUE(setupHalvexPath(folder, "hxdravik.pid", out, false, false));
}

TEST(InstallPaths, RelayPaths)
{
    // The argument must have no influence: every path expected below hangs from the system root.
    ASSERT_TRUE(dravikSetBasePath("/ignored"));
    const QString root = hxtest::tempRoot();
    // The first member is a reference to the global variable, so a row reads what the setup stored
    // there. The last one tells whether the path itself must be a folder. Otherwise just its
    // parent may have been created.
    const struct {
        const QString& variable;
        const char* path;
        bool folder;
    } rows[] = {
        {DRAVIK_PRIVATE_FOLDER, "/private/var/HXDravik", true},
        {DRAVIK_DATA_FOLDER, "/private/var/HXDravik/Data Folder", true},
        {DRAVIK_DEFAULT_PID_FILE, "/private/var/run/hxdravik.pid", false},
        {DRAVIK_CONF_FILE, "/usr/local/etc/hxdravik.conf", false},
        {DRAVIK_LOG_FILE, "/private/var/log/hxdravik.log", false},
        {DRAVIK_STATUS_FILE, "/usr/local/etc/hxdravikStatus.txt", false},
        {DRAVIK_PRIVATE_VAR_HXDRAVIK_FILESETS, "/private/var/HXDravik/Data Folder/FILESETS", true},
        {DRAVIK_TRUST_STORE, "/private/var/Halvex/trust_store", true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.variable, root + row.path);
        EXPECT_EQ(isFolder(row.variable), row.folder) << row.path;
        if (!row.folder) {
            EXPECT_FALSE(existsAt(row.variable)) << row.path;
            EXPECT_TRUE(isFolder(QFileInfo(row.variable).path())) << row.path;
        }
    }
}

TEST(InstallPaths, RelayPathsStopAtTheFirstFailure)
{
    // The trust store's folder cannot be made below a file.
    writeFile(hxtest::tempPath("private/var/Halvex"));
    // The variables are set up in order, so the filesets path before the failing trust store is
    // already stored and its folder made. A false result therefore leaves a partly finished setup,
    // with nothing rolled back.
    EXPECT_FALSE(dravikSetBasePath(QString()));
    EXPECT_EQ(DRAVIK_PRIVATE_VAR_HXDRAVIK_FILESETS, hxtest::tempRoot() + "/private/var/HXDravik/Data Folder/FILESETS");
    EXPECT_TRUE(isFolder(DRAVIK_PRIVATE_VAR_HXDRAVIK_FILESETS));
}

TEST(InstallPaths, ServerPaths)
{
    const QString base = hxtest::tempPath("srv/halvex");
    // Unlike the relay's setup, this one uses its argument: the default folder, database, data
    // folder and lock file lie below it as passed, while the rest hang from the system root.
    ASSERT_TRUE(serverSetBasePath(base));
    const QString root = hxtest::tempRoot();
    const struct {
        const QString& variable;
        QString path;
        bool folder;
    } rows[] = {
        {HX_LDAP_LOGFILE_PATH, root + "/private/var/log/hxldap.log", false},
        {HX_XSERVER_LOGFILE_PATH, root + "/private/var/log/duduvorid.log", false},
        {HX_XADMIN_LOGFILE_PATH, root + "/private/var/log/hxxadmin.log", false},
        {HX_FILESETS_IN_THE_CLOUD_LOG_PATH, root + "/private/var/log/hxxfilesets.log", false},
        {HX_XGENERAL_LOGFILE_PATH, root + "/private/var/log/hxxother.log", false},
        {HX_SERVER_DLOG_DYNAMIC_PATH, root + "/usr/local/etc/server.lvl", false},
        {HX_SERVER_PRIVATE_TEMP_DIR, root + "/private/tmp", true},
        {HX_SERVER_DEFAULT_FOLDER, base, true},
        {HX_SERVER_DATABASE_PATH, base + "/DB", true},
        {HX_SERVER_DEFAULT_DATA_FOLDER, base + "/Data Folder", true},
        {HX_SERVER_CONFIG_FILE_PATH, root + "/usr/local/etc/duduvorid.conf", false},
        {DEFAULT_PID_SERVER_FILE, root + "/private/var/run/duduvorid.pid", false},
        {DEFAULT_PID_ADMIN_FILE, root + "/private/var/run/hxxserveradmin.pid", false},
        {DEFAULT_PID_LDAP_FILE, root + "/private/var/run/hxldap.pid", false},
        {HX_SERVER_ROOT_DIRECTORY, HX::systemPath("/"), true},
        {HX_SERVER_LOCKFILE_PATH, base + "/Data Folder/updateServerLockFile", false},
        {HX_SERVER_ADMINUSER_PATH, root + "/usr/local/etc/adminUsers.txt", false},
        {HX_ADMIN_AUDITFILE_PATH, root + "/private/var/log/HXAdmin Audit", true},
        {DOTENV_FILE_PATH, root + "/usr/local/etc/halvex/.env", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.variable, row.path);
        // Checked for both outcomes, so a folder wrongly made at a file's path fails as well.
        EXPECT_EQ(isFolder(row.variable), row.folder) << row.path.toStdString();
        if (!row.folder) {
            EXPECT_FALSE(existsAt(row.variable)) << row.path.toStdString();
        }
    }
}

TEST(InstallPaths, AdminPathsTakeTheOwnerOfApplicationSupport)
{
    const QString home = useTemporaryHome();
    const QString appSupport = home + "/Library/Application Support";
    // Has to exist beforehand, because its owner and group are what the new folders must take
    // over.
    ASSERT_TRUE(QDir().mkpath(appSupport));
    const bool root = ::geteuid() == 0;
    if (root) {
        // Handing a folder to another owner needs root, so other users check just the paths and
        // folders. The user and group ids differ, which would show up a swap of the two.
        ASSERT_EQ(::lchown(QFile::encodeName(appSupport).constData(), 4321, 4322), 0);
    }

    setupHalvexAdminPaths();
    const QString data = appSupport + "/Halvex";
    EXPECT_EQ(HX_ADMIN_CLIENT_MONITOR_LOGFILE_PATH, data + "/Client Logs");
    EXPECT_EQ(HX_ADMIN_SNAPSHOT_FOLDER_PATH, data + "/SnapforgeAssistant");
    EXPECT_EQ(HX_ADMIN_SERVER_LOGFILE_PATH, data + "/Server Logs");
    EXPECT_EQ(HX_ADMIN_LOGFILE_PATH, data + "/HalvexAdmin.log");
    // The log file gets a path but isn't created; the folder checks below leave it out for that
    // reason.
    EXPECT_FALSE(existsAt(HX_ADMIN_LOGFILE_PATH));
    for (const QString& folder :
         {data, HX_ADMIN_CLIENT_MONITOR_LOGFILE_PATH, HX_ADMIN_SNAPSHOT_FOLDER_PATH, HX_ADMIN_SERVER_LOGFILE_PATH}) {
        ASSERT_TRUE(isFolder(folder)) << folder.toStdString();
        if (root) {
            struct stat st {};
            // Reads the owner of the entry itself, not of something it may link to.
            ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
            EXPECT_EQ(st.st_uid, 4321u) << folder.toStdString();
            EXPECT_EQ(st.st_gid, 4322u) << folder.toStdString();
        }
    }
}

TEST(InstallPaths, AdminPathsNeverFollowALink)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand out another owner";
    const QString home = useTemporaryHome();
    const QString appSupport = home + "/Library/Application Support";
    // The data folder is made in advance so that a link can already sit where the setup expects
    // its server log folder.
    ASSERT_TRUE(QDir().mkpath(appSupport + "/Halvex"));
    ASSERT_EQ(::lchown(QFile::encodeName(appSupport).constData(), 4321, 4322), 0);
    const QString target = hxtest::tempPath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QFile::link(target, appSupport + "/Halvex/Server Logs"));

    setupHalvexAdminPaths();
    struct stat st {};
    // The target was made by this test running as root, so its owner is 0. Had the setup changed
    // ownership through the link, 4321 would be found here.
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << "the link's target keeps its owner";
}

TEST(InstallPaths, ExportAndPreferencesFoldersAreRemembered)
{
    useTemporaryHome();
    // The fresh home holds no settings yet, so both folders start out empty. Without it, values
    // stored by the user running the test would be read and overwritten.
    EXPECT_EQ(getImportExportPath(), QString());
    EXPECT_EQ(getPreferencesPath(), QString());
    storeImportExportPath("/Users/me/Exports");
    storePreferencesPath("/Users/me/Prefs");
    EXPECT_EQ(getImportExportPath(), "/Users/me/Exports");
    EXPECT_EQ(getPreferencesPath(), "/Users/me/Prefs");
    // Storing an empty path forgets the earlier one.
    storeImportExportPath(QString());
    EXPECT_EQ(getImportExportPath(), QString());
}

TEST(InstallPaths, ReadableByQt)
{
    EXPECT_FALSE(isFilePathReadableByQt(hxtest::tempPath("missing")));
    const QString empty = hxtest::tempPath("empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    // An empty folder counts as readable: being able to list it is enough, and it needs no
    // entries.
    EXPECT_TRUE(isFilePathReadableByQt(empty));
    const QString file = hxtest::tempPath("file.txt");
    writeFile(file);
    EXPECT_TRUE(isFilePathReadableByQt(file));

    ASSERT_TRUE(QFile::link(hxtest::tempPath("missing"), hxtest::tempPath("dangling")));
    // The link itself exists, but the answer depends on its target.
    EXPECT_FALSE(isFilePathReadableByQt(hxtest::tempPath("dangling")));
}

// Root reads everything, so as root the checks run with the effective user "nobody".
TEST(InstallPaths, UnreadableByQt)
{
    const bool root = ::geteuid() == 0;
    // Others get execute permission without read on the root folder. That lets the lesser user
    // reach a file by its name; without it the readable file would fail too, and the two refusals
    // would prove nothing.
    ASSERT_TRUE(QFile::setPermissions(hxtest::tempRoot(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                              | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                              | QFileDevice::ExeOther));
    const QString readable = hxtest::tempPath("readable.txt");
    writeFile(readable);
    ASSERT_TRUE(QFile::setPermissions(readable, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QString file = hxtest::tempPath("file.txt");
    writeFile(file);
    // Not even the owner may read it, so the check also works when the tests run as an ordinary
    // user.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::WriteOwner));
    const QString folder = hxtest::tempPath("folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Others may enter the folder but not list it, which must count as unreadable.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ExeOther));

    if (root) {
        // Just the effective user changes. The real user stays root, which is what permits the
        // switch back.
        ASSERT_EQ(::seteuid(65534), 0);
    }
    // The answers are collected first and judged after the switch back, so that nothing but the
    // three calls runs as the lesser user.
    const bool readableOk = isFilePathReadableByQt(readable);
    const bool fileOk = isFilePathReadableByQt(file);
    const bool folderOk = isFilePathReadableByQt(folder);
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    EXPECT_TRUE(readableOk);
    EXPECT_FALSE(fileOk);
    EXPECT_FALSE(folderOk);
    // Gives the owner read permission again, since an ordinary user couldn't list the folder
    // without it, for instance to delete the temporary tree.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
