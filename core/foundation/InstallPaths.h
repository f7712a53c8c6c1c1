#pragma once
// Where the product's programs, certificates, helpers, installers, logs and scripts live.
// Fixed absolute paths keep their texts and resolve below the system root (SystemRoot.h).
// The daemon uses the installers folder, the log root, the upgrade helper and the value
// encryption key; the rest serves the relay, server and administration sides.

#include "core/foundation/PListDocument.h"

#include <QDir>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QtGlobal>

#include <optional>

// Path variables of the relay, server and administration sides: empty until their setup
// function has run, which happens once at the start of the program that uses them; only
// read afterwards, without locking.
extern QString DRAVIK_PRIVATE_FOLDER;
extern QString DRAVIK_DATA_FOLDER;
extern QString DRAVIK_DEFAULT_PID_FILE;
extern QString DRAVIK_CONF_FILE;
extern QString DRAVIK_LOG_FILE;
extern QString DRAVIK_STATUS_FILE;
extern QString DRAVIK_PRIVATE_VAR_HXDRAVIK_FILESETS;
extern QString DRAVIK_TRUST_STORE;

extern QString HX_LDAP_LOGFILE_PATH;
extern QString HX_XSERVER_LOGFILE_PATH;
extern QString HX_XADMIN_LOGFILE_PATH;
extern QString HX_FILESETS_IN_THE_CLOUD_LOG_PATH;
extern QString HX_XGENERAL_LOGFILE_PATH;
extern QString HX_SERVER_DLOG_DYNAMIC_PATH;
extern QString HX_SERVER_PRIVATE_TEMP_DIR;
extern QString HX_SERVER_DEFAULT_FOLDER;
extern QString HX_SERVER_DATABASE_PATH;
extern QString HX_SERVER_DEFAULT_DATA_FOLDER;
extern QString HX_SERVER_CONFIG_FILE_PATH;
extern QString DEFAULT_PID_SERVER_FILE;
extern QString DEFAULT_PID_ADMIN_FILE;
extern QString DEFAULT_PID_LDAP_FILE;
extern QString HX_SERVER_ROOT_DIRECTORY;
extern QString HX_SERVER_LOCKFILE_PATH;
extern QString HX_SERVER_ADMINUSER_PATH;
extern QString HX_ADMIN_AUDITFILE_PATH;
extern QString DOTENV_FILE_PATH;

extern QString HX_ADMIN_CLIENT_MONITOR_LOGFILE_PATH;
extern QString HX_ADMIN_SNAPSHOT_FOLDER_PATH;
extern QString HX_ADMIN_SERVER_LOGFILE_PATH;
extern QString HX_ADMIN_LOGFILE_PATH;

// The programs folder: "/usr/local/halvex", or the source tree's "MDM/out" in unit tests.
// Certificates, key files, python and the flag file lie below it.
QString getHalvexProgramsPath();
QString getCertsDir();
QString getCAForClientsCertPath();
QString getNatsServerCertPath();
QString getNatsServerKeyPath();
QString getSSLServerCertPath();
QString getSSLServerKeyPath();
// "db_symmetric_key<suffix>.aes" in the certificate folder; the built-in test key resource
// ":/hxcld_symmetrickey.aes" in unit tests.
QString getDBEncryptionKeyPath(const QString& suffix);
QString getPythonBinaryPath();
QString getEMMAndroidEnabledFlagFilePath();

QString getClientPath();
QString getClientUpgraderPath();
QString getHalvexControlPath();
QString InstallersFolderName();
QString UnixClientInstallersPath();
// Relative, in the Windows layout.
QString MSClientInstallersPath();
QDir logRootPath();
QString getDravikNatsLogPath();
QString getUnixScriptBaseFolder();
QStringList getScriptsBaseFolderList();
// The Windows scripts folder for filesets whose scripts are for Windows, the Unix one otherwise.
QString getScriptsPathOnAdminSide(quint32 filesetId, const PListDocument& properties);
QString GetBaseServerPath();
QString GetBaseDravikPath();
QString GetOrganizationName();
// The user's "~/Library/Application Support" and the console's folders below it.
QString GetAppDataPath();
QString HX_ADMIN_APP_DATA_PATH();
QString GetSnapforgeAssistantPath();

// out = folder + "/" + name (folder alone for an empty name). Creates folder when missing;
// with create and a name, also out as a data folder (owned by the web server's account with
// setOwnership). False, with a FATAL line, only when out was to be created and could not be.
bool setupHalvexPath(const QString& folder, const QString& name, QString& out, bool create, bool setOwnership);
// Fill the variables above step by step, stopping at the first failure (earlier ones stay set).
// The relay's argument changes none of them.
bool dravikSetBasePath(const QString& unused);
bool serverSetBasePath(const QString& basePath);
// Failures are only logged; the folders get the owner of the user's "Application Support".
void setupHalvexAdminPaths();

// Folders the administration console remembers in its user-scope settings; empty when unset.
QString getImportExportPath();
void storeImportExportPath(const QString& path);
QString getPreferencesPath();
void storePreferencesPath(const QString& path);

// A folder that can be listed, or a file that can be opened for reading.
bool isFilePathReadableByQt(const QString& path);

namespace HX {
// The programs (and the certificates and keys below them) live in the source tree's output
// folder in unit tests and when the environment variable RUN_FROM_SOURCES is exactly "1".
bool sourceTreeLayoutChosen(bool unitTesting, const QByteArray& runFromSources);

// Tests only: the unit-test flag cannot be cleared, so a test that checks the installed layout
// asks for it here (false); no value goes back to following isUnitTesting().
void setSourceTreeLayoutForTests(std::optional<bool> sourceTree);
} // namespace HX
