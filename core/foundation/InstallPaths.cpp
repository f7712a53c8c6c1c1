#include "core/foundation/InstallPaths.h"

#include "core/foundation/Constants.h"
#include "core/foundation/FileSystem.h"
#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/HalvexVersion.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "core/foundation/Utilities.h"
#include "core/platform/FileAttributes.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <atomic>
#include <mutex>
#include <optional>

#include <unistd.h>

QString DRAVIK_PRIVATE_FOLDER;
QString DRAVIK_DATA_FOLDER;
QString DRAVIK_DEFAULT_PID_FILE;
QString DRAVIK_CONF_FILE;
QString DRAVIK_LOG_FILE;
QString DRAVIK_STATUS_FILE;
QString DRAVIK_PRIVATE_VAR_HXDRAVIK_FILESETS;
QString DRAVIK_TRUST_STORE;

QString HX_LDAP_LOGFILE_PATH;
QString HX_XSERVER_LOGFILE_PATH;
QString HX_XADMIN_LOGFILE_PATH;
QString HX_FILESETS_IN_THE_CLOUD_LOG_PATH;
QString HX_XGENERAL_LOGFILE_PATH;
QString HX_SERVER_DLOG_DYNAMIC_PATH;
QString HX_SERVER_PRIVATE_TEMP_DIR;
QString HX_SERVER_DEFAULT_FOLDER;
QString HX_SERVER_DATABASE_PATH;
QString HX_SERVER_DEFAULT_DATA_FOLDER;
QString HX_SERVER_CONFIG_FILE_PATH;
QString DEFAULT_PID_SERVER_FILE;
QString DEFAULT_PID_ADMIN_FILE;
QString DEFAULT_PID_LDAP_FILE;
QString HX_SERVER_ROOT_DIRECTORY;
QString HX_SERVER_LOCKFILE_PATH;
QString HX_SERVER_ADMINUSER_PATH;
QString HX_ADMIN_AUDITFILE_PATH;
QString DOTENV_FILE_PATH;

QString HX_ADMIN_CLIENT_MONITOR_LOGFILE_PATH;
QString HX_ADMIN_SNAPSHOT_FOLDER_PATH;
QString HX_ADMIN_SERVER_LOGFILE_PATH;
QString HX_ADMIN_LOGFILE_PATH;

namespace {

// -1 follows the unit-test flag; 0 and 1 are a test's choice.
std::atomic<int> s_sourceTreeLayout{-1};

bool sourceTreeLayout()
{
    const int chosen = s_sourceTreeLayout.load(std::memory_order_relaxed);
    if (chosen >= 0)
        return chosen != 0;
    const bool sourceTree = HX::sourceTreeLayoutChosen(isUnitTesting(), qgetenv("RUN_FROM_SOURCES"));
    // Said once, so that a log always tells where the certificates and keys were read from.
    static std::once_flag said;
    std::call_once(said, [sourceTree] {
        LOG_INFO("[%1] programs, certificates and keys are read from the %2 layout", "getHalvexProgramsPath",
                 sourceTree ? "source-tree" : "installed");
    });
    return sourceTree;
}

QString fixed(const char* path)
{
    return HX::systemPath(QString::fromLatin1(path));
}

bool existsAt(const QString& path)
{
    return HX::fileAttributes().status(path).has_value();
}

QString settingsValue(const QString& key)
{
    return HX::Utilities::localSettings(QSettings::UserScope, QString(), QString())->value(key).toString();
}

void storeSettingsValue(const QString& key, const QString& value)
{
    HX::Utilities::localSettings(QSettings::UserScope, QString(), QString())->setValue(key, value);
}

} // namespace

namespace HX {
// The variable is no privilege boundary: only root starts the root daemon and sets its
// environment. Exactly "1" counts.
bool sourceTreeLayoutChosen(bool unitTesting, const QByteArray& runFromSources)
{
    return unitTesting || runFromSources == "1";
}

void setSourceTreeLayoutForTests(std::optional<bool> sourceTree)
{
    s_sourceTreeLayout.store(sourceTree ? int(*sourceTree) : -1, std::memory_order_relaxed);
}
} // namespace HX

QString getHalvexProgramsPath()
{
    if (sourceTreeLayout())
        return HalvexSourceDir() + QStringLiteral("/MDM/out");
    return fixed("/usr/local/halvex");
}

QString getCertsDir()
{
    return getHalvexProgramsPath() + QStringLiteral("/certs");
}

QString getCAForClientsCertPath()
{
    return getCertsDir() + QStringLiteral("/ca_for_clients.crt");
}

QString getNatsServerCertPath()
{
    return getCertsDir() + QStringLiteral("/nats_server.crt");
}

QString getNatsServerKeyPath()
{
    return getCertsDir() + QStringLiteral("/nats_server.key");
}

QString getSSLServerCertPath()
{
    return getCertsDir() + QStringLiteral("/server.crt");
}

QString getSSLServerKeyPath()
{
    return getCertsDir() + QStringLiteral("/server.key");
}

QString getDBEncryptionKeyPath(const QString& suffix)
{
    if (sourceTreeLayout())
        return QStringLiteral(":/hxcld_symmetrickey.aes");
    return getCertsDir() + QLatin1Char('/') + qstr("db_symmetric_key%1.aes", suffix);
}

QString getPythonBinaryPath()
{
    return getHalvexProgramsPath() + QStringLiteral("/python/bin/python");
}

QString getEMMAndroidEnabledFlagFilePath()
{
    return getHalvexProgramsPath() + QStringLiteral("/EMMAndroidEnabled");
}

QString getClientPath()
{
    return fixed("/usr/local/sbin/Halvex.app/Contents/MacOS/hxcld");
}

QString getClientUpgraderPath()
{
    return fixed("/usr/local/sbin/hxcld-upgrader.app/Contents/MacOS/hxcld-upgrader");
}

QString getHalvexControlPath()
{
    return fixed("/usr/local/bin/hxcontrol");
}

QString InstallersFolderName()
{
    return QStringLiteral("HalvexInstallers");
}

QString UnixClientInstallersPath()
{
    return fixed("/usr/local/etc/") + InstallersFolderName();
}

QString MSClientInstallersPath()
{
    return QStringLiteral("Documents and Settings/All Users/Application Data/Halvex/HXClient/") + InstallersFolderName();
}

QDir logRootPath()
{
    return QDir(fixed("/private/var/log"));
}

QString getDravikNatsLogPath()
{
    return fixed("/private/var/log");
}

QString getUnixScriptBaseFolder()
{
    return fixed("/var/scripts/");
}

QStringList getScriptsBaseFolderList()
{
    // The first entry is the Windows layout, written with backslashes.
    return {GetAppDataPath() + QStringLiteral("\\Halvex\\scripts\\"), getUnixScriptBaseFolder()};
}

QString getScriptsPathOnAdminSide(quint32 filesetId, const PListDocument& properties)
{
    if (FilesetPropertyTools::determineScriptPlatform(properties) == windowsKey)
        return qstr("/ProgramData/Halvex/scripts/%1", filesetId);
    return getUnixScriptBaseFolder() + QString::number(filesetId);
}

QString GetBaseServerPath()
{
    return fixed("/usr/local/halvex/duduvorid");
}

QString GetBaseDravikPath()
{
    return fixed("/hxdravik");
}

QString GetOrganizationName()
{
    return QStringLiteral("Halvex");
}

QString GetAppDataPath()
{
    return QDir::homePath() + QStringLiteral("/Library/Application Support");
}

QString HX_ADMIN_APP_DATA_PATH()
{
    return GetAppDataPath() + QLatin1Char('/') + GetOrganizationName();
}

QString GetSnapforgeAssistantPath()
{
    return GetAppDataPath() + QStringLiteral("/Halvex/SnapforgeAssistant");
}

bool setupHalvexPath(const QString& folder, const QString& name, QString& out, bool create, bool setOwnership)
{
    out = name.isEmpty() ? folder : folder + QLatin1Char('/') + name;
    if (!existsAt(folder))
        QDir().mkpath(folder);
    if (!create || name.isEmpty() || existsAt(out) || HX::FileSystem::makeDataFolderPath(out, setOwnership))
        return true;
    LOG_FATAL("Failed to setup halvex path %1, possible directory create problem - you have root permissions, right?",
              out);
    return false;
}

bool dravikSetBasePath(const QString&)
{
    const QString privateFolder = fixed("/private/var/HXDravik");
    const QString run = fixed("/private/var/run");
    const QString etc = fixed("/usr/local/etc");
    const QString log = fixed("/private/var/log");
    return setupHalvexPath(privateFolder, QString(), DRAVIK_PRIVATE_FOLDER, true, false)
        && setupHalvexPath(privateFolder, QStringLiteral("Data Folder"), DRAVIK_DATA_FOLDER, true, false)
        && setupHalvexPath(run, QStringLiteral("hxdravik.pid"), DRAVIK_DEFAULT_PID_FILE, false, false)
        && setupHalvexPath(etc, QStringLiteral("hxdravik.conf"), DRAVIK_CONF_FILE, false, false)
        && setupHalvexPath(log, QStringLiteral("hxdravik.log"), DRAVIK_LOG_FILE, false, false)
        && setupHalvexPath(etc, QStringLiteral("hxdravikStatus.txt"), DRAVIK_STATUS_FILE, false, false)
        && setupHalvexPath(DRAVIK_DATA_FOLDER, QStringLiteral("FILESETS"), DRAVIK_PRIVATE_VAR_HXDRAVIK_FILESETS, true,
                           false)
        && setupHalvexPath(fixed("/private/var/Halvex"), QStringLiteral("trust_store"), DRAVIK_TRUST_STORE, true,
                           false);
}

bool serverSetBasePath(const QString& basePath)
{
    const QString log = fixed("/private/var/log");
    const QString etc = fixed("/usr/local/etc");
    const QString run = fixed("/private/var/run");
    return setupHalvexPath(log, QStringLiteral("hxldap.log"), HX_LDAP_LOGFILE_PATH, false, false)
        && setupHalvexPath(log, QStringLiteral("duduvorid.log"), HX_XSERVER_LOGFILE_PATH, false, false)
        && setupHalvexPath(log, QStringLiteral("hxxadmin.log"), HX_XADMIN_LOGFILE_PATH, false, false)
        && setupHalvexPath(log, QStringLiteral("hxxfilesets.log"), HX_FILESETS_IN_THE_CLOUD_LOG_PATH, false, false)
        && setupHalvexPath(log, QStringLiteral("hxxother.log"), HX_XGENERAL_LOGFILE_PATH, false, false)
        && setupHalvexPath(etc, QStringLiteral("server.lvl"), HX_SERVER_DLOG_DYNAMIC_PATH, false, false)
        && setupHalvexPath(fixed("/private"), QStringLiteral("tmp"), HX_SERVER_PRIVATE_TEMP_DIR, true, false)
        && setupHalvexPath(basePath, QString(), HX_SERVER_DEFAULT_FOLDER, true, false)
        && setupHalvexPath(HX_SERVER_DEFAULT_FOLDER, QStringLiteral("DB"), HX_SERVER_DATABASE_PATH, true, false)
        && setupHalvexPath(HX_SERVER_DEFAULT_FOLDER, QStringLiteral("Data Folder"), HX_SERVER_DEFAULT_DATA_FOLDER, true,
                           true)
        && setupHalvexPath(etc, QStringLiteral("duduvorid.conf"), HX_SERVER_CONFIG_FILE_PATH, false, false)
        && setupHalvexPath(run, QStringLiteral("duduvorid.pid"), DEFAULT_PID_SERVER_FILE, false, false)
        && setupHalvexPath(run, QStringLiteral("hxxserveradmin.pid"), DEFAULT_PID_ADMIN_FILE, false, false)
        && setupHalvexPath(run, QStringLiteral("hxldap.pid"), DEFAULT_PID_LDAP_FILE, false, false)
        && setupHalvexPath(fixed("/"), QString(), HX_SERVER_ROOT_DIRECTORY, true, false)
        && setupHalvexPath(HX_SERVER_DEFAULT_DATA_FOLDER, QStringLiteral("updateServerLockFile"),
                           HX_SERVER_LOCKFILE_PATH, false, false)
        && setupHalvexPath(etc, QStringLiteral("adminUsers.txt"), HX_SERVER_ADMINUSER_PATH, false, false)
        && setupHalvexPath(log, QStringLiteral("HXAdmin Audit"), HX_ADMIN_AUDITFILE_PATH, true, false)
        && setupHalvexPath(fixed("/usr/local/etc/halvex"), QStringLiteral(".env"), DOTENV_FILE_PATH, false, false);
}

void setupHalvexAdminPaths()
{
    const QString dataFolder = HX_ADMIN_APP_DATA_PATH();
    setupHalvexPath(dataFolder, QStringLiteral("Client Logs"), HX_ADMIN_CLIENT_MONITOR_LOGFILE_PATH, true, false);
    setupHalvexPath(dataFolder, QStringLiteral("SnapforgeAssistant"), HX_ADMIN_SNAPSHOT_FOLDER_PATH, true, false);
    setupHalvexPath(dataFolder, QStringLiteral("Server Logs"), HX_ADMIN_SERVER_LOGFILE_PATH, true, false);
    setupHalvexPath(dataFolder, QStringLiteral("HalvexAdmin.log"), HX_ADMIN_LOGFILE_PATH, false, false);

    const std::optional<HX::FileStatus> appData = HX::fileAttributes().status(GetAppDataPath());
    // Without the folder there is no owner to copy (and root must not be handed out instead).
    if (!appData)
        return;
    for (const QString& path : {dataFolder, HX_ADMIN_CLIENT_MONITOR_LOGFILE_PATH, HX_ADMIN_SNAPSHOT_FOLDER_PATH,
                                HX_ADMIN_SERVER_LOGFILE_PATH}) {
        if (::lchown(QFile::encodeName(path).constData(), appData->uid, appData->gid) != 0)
            LOG_DEBUG("[setupHalvexAdminPaths] could not give %1 to %2:%3: %4", path, appData->uid,
                      appData->gid, HX::Utilities::getCurrentErrorString());
    }
}

QString getImportExportPath()
{
    return settingsValue(HX_EXPORT_IMPORT_PATH);
}

void storeImportExportPath(const QString& path)
{
    storeSettingsValue(HX_EXPORT_IMPORT_PATH, path);
}

QString getPreferencesPath()
{
    return settingsValue(HX_PREFERENCES_PATH);
}

void storePreferencesPath(const QString& path)
{
    storeSettingsValue(HX_PREFERENCES_PATH, path);
}

bool isFilePathReadableByQt(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (info.isDir())
        return !QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System).isEmpty();
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}
