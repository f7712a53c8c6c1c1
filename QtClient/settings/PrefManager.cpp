#include "QtClient/settings/PrefManager.h"

#include "QtClient/settings/HxSettings.h"
#include "QtClient/settings/SettingsHooks.h"
#include "QtClient/settings/StartLines.h"
#include "QtClient/settings/StatusPasswordFile.h"

#include "core/foundation/FileSystem.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "core/foundation/TextHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <optional>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace HX {
namespace {

QString& defaultPassword()
{
    static QString password;
    return password;
}

// Tracks whether a read changed a value it left held.
struct ChangeTracker {
    bool enabled;
    bool changed = false;
    template <typename T>
    void assign(T& member, const T& value)
    {
        if (enabled && !(member == value))
            changed = true;
        member = value;
    }
};

QString unscrambledPassword(QString stored)
{
    if (stored.endsWith(QChar(0x02C7)))
        stored[stored.size() - 1] = QChar(0x00FF);
    return morphToClearText(stored);
}

enum class Kind { Integer, Boolean, Text };

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Integer: return "an integer";
    case Kind::Boolean: return "a boolean";
    case Kind::Text: return "a string";
    }
    return "";
}

bool hasKind(const QVariant& value, Kind kind)
{
    const int type = value.metaType().id();
    const bool number = type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong
        || type == QMetaType::ULongLong || type == QMetaType::Short || type == QMetaType::UShort;
    const bool text = type == QMetaType::QString || type == QMetaType::QByteArray;
    switch (kind) {
    case Kind::Integer: {
        if (number)
            return true;
        bool ok = false;
        if (text)
            value.toString().trimmed().toLongLong(&ok);
        else if (type == QMetaType::Double)
            ok = value.toDouble() == double(qint64(value.toDouble()));
        return ok;
    }
    case Kind::Boolean: {
        if (type == QMetaType::Bool || number)
            return true;
        static const QStringList words{QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("yes"),
                                       QStringLiteral("no"), QStringLiteral("1"), QStringLiteral("0")};
        return text && words.contains(value.toString().trimmed().toLower());
    }
    case Kind::Text:
        return text || number;
    }
    return false;
}

QString shown(const QVariant& value)
{
    const int type = value.metaType().id();
    if (type == QMetaType::QVariantMap)
        return QStringLiteral("a dictionary");
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList)
        return QStringLiteral("an array");
    if (type == QMetaType::QDateTime)
        return QStringLiteral("a date");
    return QLatin1Char('"') + value.toString().left(40) + QLatin1Char('"');
}

} // namespace

quint16 validatedPort(qint64 port)
{
    return port >= 1024 && port <= 65530 ? static_cast<quint16>(port) : 0;
}

// ---------------------------------------------------------------------------------- HostSetting

PrefManager::HostSetting::HostSetting(Flavour f)
    : flavour(f)
    , value(unsetValue(f))
{
}

QString PrefManager::HostSetting::unsetValue(Flavour f)
{
    return f == Server ? QStringLiteral("no.server.set") : QStringLiteral("no.dravik.set");
}

PrefManager::HostSetting& PrefManager::HostSetting::operator=(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        value = unsetValue(flavour);
    } else if (trimmed == QLatin1String("0.0.0.0")) {
        LOG_TRACE("Host setting invalid");
    } else {
        value = trimmed;
    }
    return *this;
}

bool PrefManager::HostSetting::isSet() const
{
    return value != unsetValue(flavour);
}

// ---------------------------------------------------------------------------------- PrefManager

PrefManager::PrefManager()
{
    setConstructionValues();
}

void PrefManager::resetForTests()
{
    if (isUnitTesting())
        setConstructionValues();
}

void PrefManager::setConstructionValues()
{
    QMutexLocker lock(&configLock());
    pidFilePath = systemPath(QStringLiteral("/private/var/run/hxcld.pid"));
    configPath.clear();
    logFilePath = systemPath(QStringLiteral("/private/var/log")) + QStringLiteral("/hxcld.log");
    dataRootPath = systemPath(QStringLiteral("/private/var/Halvex"));
    clientName.clear();
    statusPassword.clear();
    server = HostSetting(HostSetting::Server);
    primaryPort = 20015;
    monitorPort = 20010;
    kioskPort = 20020;
    vncManaged = true;
    vncPromptClient = true;
    debugLevel = 10;
    fileCheckInterval = 86400;
    tickleInterval = 120;
    freeSpaceMargin = 5368709120LL;
    setUsersFilesOwner = 1;
    verifyRequested = false;
    verifyOnlyRun = false;
    syncComputerName = 1;
    denyPersonalDataCollection = true;
    locationRefreshInterval = -1;
    deviceState = HXIClient::EState::Untracked;
    dravikRouting = false;
    managementMode = HXIClient::EManagement_mode::Managed;
    connectorProbeAttempts = 3;
    connectorProbeAttemptDelay = 5000;
    softwareUpdateAttempts = 4;
    softwareUpdateAttemptDelay = 1200;
    upgradeRebootSoftDeadlineHours = 72;
    upgradeRebootForcedDeadlineHours = 96;
    dravikRelays = {};
    localCachePrivateKeyPath = defaultLocalCachePrivateKeyPath();
    localCacheSymmetricKeyPath = defaultLocalCacheSymmetricKeyPath();
    adminPortReplaced = false;
}

PrefManager::~PrefManager() = default;

ConfigLock& PrefManager::configLock()
{
    // Never destroyed: configuration reads may run from other statics' destructors.
    static ConfigLock* mutex = new ConfigLock;
    return *mutex;
}

void PrefManager::setDefaultStatusPassword(const QString& password)
{
    QMutexLocker lock(&configLock());
    defaultPassword() = password;
}

QString PrefManager::defaultStatusPassword()
{
    QMutexLocker lock(&configLock());
    return defaultPassword();
}

QString PrefManager::legacyConfigPath()
{
    return systemPath(QStringLiteral("/usr/local/etc/hxcld.conf"));
}

QString PrefManager::iniConfigPath()
{
    // Appended as it stands, backslash included.
    return QCoreApplication::applicationDirPath() + QStringLiteral("\\hxMain.ini");
}

QString PrefManager::defaultLocalCachePrivateKeyPath()
{
    return systemPath(QStringLiteral("/usr/local/etc/hxcld_privatekey.der"));
}

QString PrefManager::defaultLocalCacheSymmetricKeyPath()
{
    return systemPath(QStringLiteral("/usr/local/etc/hxcld_symmetrickey.aes"));
}

QString PrefManager::defaultConfigPath()
{
    return systemPath(QStringLiteral("/usr/local/etc/hxcld.plist"));
}

bool PrefManager::setConfigPath(const QString& path, bool noWriteBack)
{
    {
        QMutexLocker lock(&configLock());
        configPath = path.isEmpty() ? defaultConfigPath() : path;
    }
    return readConfig(noWriteBack, false);
}

std::optional<PrefManager::SettingsFile> PrefManager::settingsFile()
{
    QMutexLocker lock(&configLock());
    const QString legacy = legacyConfigPath();
    const QString ini = iniConfigPath();
    if (!QFileInfo::exists(legacy) && !QFileInfo::exists(configPath) && !QFileInfo::exists(ini))
        return SettingsFile{HxSettings::systemStorePath(QStringLiteral("Halvex"), QStringLiteral("Tobrel")), false};
    if (QFileInfo::exists(ini))
        return SettingsFile{ini, true};
    if (QFileInfo::exists(legacy) && !QFileInfo::exists(configPath)) {
        if (!FileSystem::moveFileAndOverwrite(legacy, configPath)) {
            LOG_FATAL("Unable to rename %1 to %2, so cannot start up", legacy, configPath);
            readError = QStringLiteral("cannot move %1 to %2").arg(legacy, configPath);
            return std::nullopt;
        }
    }
    return SettingsFile{configPath, false};
}

std::unique_ptr<HxSettings> PrefManager::getSettings()
{
    QMutexLocker lock(&configLock());
    const std::optional<SettingsFile> file = settingsFile();
    if (!file)
        return nullptr;
    // A file that exists but cannot be read or parsed is refused rather than overwritten with
    // defaults: the caller stops, and the file stays as it is.
    QString why;
    std::unique_ptr<HxSettings> settings = HxSettings::openChecked(file->path, file->ini, &why);
    if (!settings) {
        readError = why;
        LOG_FATAL("PrefManager: %1", readError);
        return nullptr;
    }
    readError.clear();
    return settings;
}

namespace {

// The configuration file's values; a value of the wrong type counts as absent, and each one is
// named.
struct TypedSettings {
    HxSettings& file;
    QStringList& replaced;

    bool contains(const QString& key) const { return file.contains(key); }
    QVariant value(const QString& key, const QVariant& fallback, Kind kind) const
    {
        if (!file.contains(key))
            return fallback;
        const QVariant held = file.value(key);
        if (hasKind(held, kind))
            return held;
        const QString line = QStringLiteral("[PrefManager] The configuration key \"%1\" holds %2, not %3: "
                                            "using %4 instead")
                                 .arg(key, shown(held), QLatin1String(kindName(kind)), fallback.toString());
        replaced.append(line);
        LOG_WARN("%1", line);
        return fallback;
    }
    QVariant value(const QString& key, const QVariant& fallback) const
    {
        const int type = fallback.metaType().id();
        return value(key, fallback,
                     type == QMetaType::Bool ? Kind::Boolean
                         : type == QMetaType::QString ? Kind::Text
                                                      : Kind::Integer);
    }
    // The fallback for a port outside the usable range.
    quint16 port(const char* key, quint16 fallback) const
    {
        const quint16 p = validatedPort(value(QLatin1String(key), fallback).toLongLong());
        return p == 0 ? fallback : p;
    }
    // The fallback for a value outside low..high.
    int ranged(const char* key, int fallback, int low, int high) const
    {
        const int v = value(QLatin1String(key), fallback).toInt();
        return v < low || v > high ? fallback : v;
    }
};

void readServerAndPorts(PrefManager& prefs, const TypedSettings& s, ChangeTracker& t)
{
    PrefManager::HostSetting host = prefs.server;
    host = s.value(QStringLiteral("server"), PrefManager::HostSetting::unsetValue(PrefManager::HostSetting::Server))
               .toString();
    t.assign(prefs.server.value, host.value);
    quint16 primary = s.port("primaryPort", 20015);
    if (primary == 20016 && prefs.adminPortReplaced)
        primary = 20015;
    else
        prefs.adminPortReplaced = false; // the administrator has set another port since
    t.assign(prefs.primaryPort, primary);
    t.assign(prefs.monitorPort, s.port("monitorPort", 20010));
    t.assign(prefs.kioskPort, s.port("kioskPort", 20020));
}

void readBehaviour(PrefManager& prefs, const TypedSettings& s, ChangeTracker& t)
{
    t.assign(prefs.vncManaged, s.value(QStringLiteral("vncManaged"), true).toBool());
    t.assign(prefs.vncPromptClient, s.value(QStringLiteral("vncPromptClient"), true).toBool());
    t.assign(prefs.syncComputerName, s.value(QStringLiteral("syncComputerName"), 0).toInt());
    t.assign(prefs.denyPersonalDataCollection, s.value(QStringLiteral("denyPersonalDataCollection"), false).toBool());
    t.assign(prefs.locationRefreshInterval, s.value(QStringLiteral("locationRefreshInterval"), 900).toInt());
    t.assign(prefs.deviceState, HXIClient::convertFromValueState(s.value(QStringLiteral("deviceState"), 4).toInt()));
    t.assign(prefs.dravikRouting, s.value(QStringLiteral("dravikRouting"), false).toBool());
    t.assign(prefs.connectorProbeAttempts,
             s.value(QStringLiteral("connectorProbeAttempts"), prefs.connectorProbeAttempts).toUInt());
    qint64 delay = s.value(QStringLiteral("connectorProbeAttemptDelay"), prefs.connectorProbeAttemptDelay).toLongLong();
    // An old writer stored the attempt count in the delay's place.
    if (delay < 100 && delay == static_cast<qint64>(prefs.connectorProbeAttempts))
        delay = 5000;
    t.assign(prefs.connectorProbeAttemptDelay, delay);
    t.assign(prefs.softwareUpdateAttempts,
             s.value(QStringLiteral("softwareUpdateAttempts"), prefs.softwareUpdateAttempts).toUInt());
}

// The client's name (the computer's when it is kept in step) and the status password.
void readNameAndPassword(PrefManager& prefs, const TypedSettings& s, ChangeTracker& t, bool notifyChanges)
{
    if (s.contains(QStringLiteral("hxUser"))) {
        t.assign(prefs.clientName, s.value(QStringLiteral("hxUser"), prefs.clientName).toString());
        const QString before = prefs.clientName;
        prefs.syncName(false, false);
        if (notifyChanges && before != prefs.clientName)
            t.changed = true;
    }
    // A password in the configuration file itself (an older daemon's, or one set by hand) wins
    // and moves to the password's own file at the next write.
    if (s.contains(QStringLiteral("hxPassword"))) {
        prefs.statusPassword = unscrambledPassword(s.value(QStringLiteral("hxPassword"), defaultPassword()).toString());
        return;
    }
    const std::optional<QString> kept = StatusPasswordFile::read(StatusPasswordFile::pathFor(s.file.fileName()));
    prefs.statusPassword = kept ? *kept : defaultPassword();
}

void readIntervalsAndLimits(PrefManager& prefs, const TypedSettings& s, ChangeTracker& t)
{
    t.assign(prefs.debugLevel, s.ranged("debugLevel", 10, 5, 101));
    t.assign(prefs.fileCheckInterval, s.ranged("fileCheckInterval", 86400, 900, 2592000));
    t.assign(prefs.tickleInterval, s.ranged("tickleInterval", 120, 1, 28800));
    t.assign(prefs.setUsersFilesOwner, s.value(QStringLiteral("setUsersFilesOwner"), 1).toInt());
    t.assign(prefs.freeSpaceMargin, s.value(QStringLiteral("freeSpaceMargin"), 5368709120LL).toLongLong());
    t.assign(prefs.upgradeRebootSoftDeadlineHours,
             s.value(QStringLiteral("upgradeRebootSoftDeadlineHours"), 72).toInt());
    t.assign(prefs.upgradeRebootForcedDeadlineHours,
             s.value(QStringLiteral("upgradeRebootForcedDeadlineHours"), 96).toInt());
}

void readLocalCacheKeyPaths(PrefManager& prefs, const TypedSettings& s)
{
    prefs.localCachePrivateKeyPath =
        s.value(QStringLiteral("localCachePrivateKeyPath"), PrefManager::defaultLocalCachePrivateKeyPath()).toString();
    prefs.localCacheSymmetricKeyPath =
        s.value(QStringLiteral("localCacheSymmetricKeyPath"), PrefManager::defaultLocalCacheSymmetricKeyPath())
            .toString();
}

} // namespace

bool PrefManager::readConfig(bool noWriteBack, bool notifyChanges)
{
    bool changed = false;
    {
        QMutexLocker lock(&configLock());
        if (m_writer.behind()) {
            // The file is older than what is held: reading it would put old values back.
            if (!m_toldFileBehind)
                LOG_INFO("[PrefManager] The configuration file is still being written; the values held stay until "
                         "it is");
            m_toldFileBehind = true;
            return true;
        }
        m_toldFileBehind = false;
        std::unique_ptr<HxSettings> settings = getSettings();
        if (!settings)
            return false;
        // Values the daemon answered as in force before a stop the file could not take: they are
        // newer than the file.
        std::unique_ptr<HxSettings> kept = keptValues(settings->fileName());
        HxSettings& file = kept ? *kept : *settings;
        ChangeTracker t{notifyChanges};
        replacedKeys.clear();
        const TypedSettings s{file, replacedKeys};
        readServerAndPorts(*this, s, t);
        readBehaviour(*this, s, t);
        readNameAndPassword(*this, s, t, notifyChanges);
        readIntervalsAndLimits(*this, s, t);
        readLocalCacheKeyPaths(*this, s);

        bool relayChanged = false;
        for (int i = 0; i < 5; ++i)
            relayChanged = readDravikConfig(file, i, true) || relayChanged;
        dlog_set_threshold(debugLevel);
        checkValidity();
        changed = notifyChanges && (t.changed || relayChanged);
        settings.reset();
        kept.reset();
        if (!noWriteBack || m_keptRead) {
            m_keptRead = false;
            writeConfig();
        }
    }
    if (changed) {
        LOG_DEBUG("Change in preferences detected, notify listeners");
        Q_EMIT preferencesChanged(this);
    }
    return true;
}

QString PrefManager::keptValuesPath() const
{
    return dataRootPath + QStringLiteral("/hxcld-unwritten.plist");
}

std::unique_ptr<HxSettings> PrefManager::keptValues(const QString& configFile)
{
    QMutexLocker lock(&configLock());
    m_keptRead = false;
    const QString path = keptValuesPath();
    // Only the daemon's own file, opened without following a link, is taken: the status
    // password and the server to dial come from it.
    QString refused;
    int fd = -1;
    std::unique_ptr<HxSettings> kept;
    QString why;
    // What was read by its name must be the file checked; a rewrite of the daemon's own (its
    // writer keeps values there) replaces it, so that is tried again a few times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (fd >= 0)
            ::close(fd);
        kept.reset();
        refused.clear();
        fd = StatusPasswordFile::openOwnFile(path, true, &refused);
        struct stat opened {};
        if (fd >= 0 && ::fstat(fd, &opened) != 0)
            refused = QStringLiteral("it cannot be examined");
        if (fd < 0 || !refused.isEmpty())
            break;
        kept = HxSettings::openChecked(path, false, &why);
        struct stat now {};
        if (::lstat(QFile::encodeName(path).constData(), &now) == 0 && now.st_dev == opened.st_dev
            && now.st_ino == opened.st_ino)
            break;
        refused = QStringLiteral("it was replaced while it was read");
        kept.reset();
    }
    if (fd >= 0)
        ::close(fd);
    if (fd < 0 && refused.isEmpty()) {
        // None (any more): a later copy is taken anew.
        m_keptApplied = false;
        m_toldKeptRead = false;
        m_toldKeptRefused.clear();
        return nullptr;
    }
    if (!refused.isEmpty()) {
        if (m_toldKeptRefused != refused)
            StartLines::say(LogLevel::WARN,
                            QStringLiteral("[PrefManager] The values kept in %1 are not read: %2 (only a plain file of "
                                           "the daemon's that no other account may write is taken); it is left where "
                                           "it is, and the configuration file %3 holds")
                                .arg(path, refused, configFile));
        m_toldKeptRefused = refused;
        return nullptr;
    }
    m_toldKeptRefused.clear();
    const auto drop = [&path] {
        QFile::remove(path);
        QFile::remove(StatusPasswordFile::pathFor(path));
    };
    if (!kept) {
        StartLines::say(LogLevel::WARN, QStringLiteral("[PrefManager] The values kept in %1 are dropped: %2").arg(path, why));
        drop();
        return nullptr;
    }
    // They apply to the file they were kept against alone: a file changed since (put back from a
    // copy, edited) is the administrator's, whatever its time says.
    const QString against = kept->value(ConfigFileWriter::keptAgainstKey).toString();
    const QString identity = ConfigFileWriter::fileIdentity(configFile);
    if (against.isEmpty() || against != identity) {
        StartLines::say(LogLevel::WARN,
                        against.isEmpty()
                            ? QStringLiteral("[PrefManager] The values kept in %1 do not say which configuration file "
                                             "they were kept against: the file %2 holds, and the kept values are "
                                             "dropped")
                                  .arg(path, configFile)
                            : QStringLiteral("[PrefManager] The configuration file %2 was changed since the values in %1 "
                                             "were kept: the file holds, and the kept values are dropped")
                                  .arg(path, configFile));
        drop();
        return nullptr;
    }
    if (!m_toldKeptRead)
        StartLines::say(LogLevel::INFO,
                        QStringLiteral("[PrefManager] The configuration file %2 is as it was when it could not take "
                                       "the values kept in %1: they are read, and written to the file")
                            .arg(path, configFile));
    m_toldKeptRead = true;
    // Written back once; while the file still cannot take them they stay kept until the next
    // change or start.
    m_keptRead = !m_keptApplied;
    m_keptApplied = true;
    return kept;
}

bool PrefManager::readDravikConfig(HxSettings& settings, int index, bool /*fromFile*/)
{
    QMutexLocker lock(&configLock());
    Dravik& relay = dravikRelays.at(static_cast<size_t>(index));
    const QString n = QString::number(index + 1);
    const QString portKey = QStringLiteral("dravik") + n + QStringLiteral("Port");
    const QString hostKey = QStringLiteral("dravik") + n;
    const QString legacyKey = QStringLiteral("dravik") + n + QStringLiteral("IP");
    const QString oldHost = relay.host.value;
    const quint16 oldPort = relay.port;
    const QVariant port = settings.value(portKey, 0);
    if (!hasKind(port, Kind::Integer)) {
        const QString line = QStringLiteral("[PrefManager] The configuration key \"%1\" holds %2, not an integer: "
                                            "using 0 instead").arg(portKey, shown(port));
        replacedKeys.append(line);
        LOG_WARN("%1", line);
    }
    relay.port = hasKind(port, Kind::Integer) ? validatedPort(port.toLongLong()) : 0;
    if (settings.contains(hostKey) && hasKind(settings.value(hostKey), Kind::Text))
        relay.host = settings.value(hostKey).toString();
    if (settings.contains(legacyKey)) {
        relay.host = settings.value(legacyKey).toString();
        settings.remove(legacyKey);
    }
    return relay.port != oldPort || relay.host.value != oldHost;
}

void PrefManager::checkValidity()
{
    QMutexLocker lock(&configLock());
    auto portRule = [](quint16& port, quint16 replacement) {
        if (validatedPort(port) == 0)
            port = replacement;
    };
    portRule(primaryPort, 20015);
    portRule(monitorPort, 20010);
    portRule(kioskPort, 20020);
    if (debugLevel < 5 || debugLevel > 101)
        debugLevel = 10;
    if (fileCheckInterval < 900 || fileCheckInterval > 2592000)
        fileCheckInterval = 86400;
    if (tickleInterval < 1 || tickleInterval > 28800)
        tickleInterval = 120;
    for (Dravik& relay : dravikRelays)
        relay.port = validatedPort(relay.port);
    if (clientName.isEmpty())
        syncName(true, false);
}

ConfigFileWriter::Values PrefManager::valuesToWrite(const SettingsFile& file) const
{
    ConfigFileWriter::Values values{file.path, file.ini, {}, statusPassword, keptValuesPath()};
    auto set = [&values](const char* key, const QVariant& value) {
        values.entries.append({QLatin1String(key), value});
    };
    set("server", server.value);
    // The replacement of the administration port lives in memory only.
    const quint16 filePrimaryPort = adminPortReplaced && primaryPort == 20015 ? 20016 : primaryPort;
    set("primaryPort", static_cast<qint32>(filePrimaryPort));
    set("monitorPort", static_cast<qint32>(monitorPort));
    set("kioskPort", static_cast<qint32>(kioskPort));
    set("vncManaged", vncManaged);
    set("vncPromptClient", vncPromptClient);
    set("freeSpaceMargin", freeSpaceMargin);
    set("debugLevel", debugLevel);
    set("fileCheckInterval", fileCheckInterval);
    set("tickleInterval", tickleInterval);
    set("setUsersFilesOwner", setUsersFilesOwner);
    set("hxUser", clientName);
    set("syncComputerName", syncComputerName);
    set("connectorProbeAttempts", connectorProbeAttempts);
    set("connectorProbeAttemptDelay", static_cast<qint32>(connectorProbeAttemptDelay));
    set("softwareUpdateAttempts", softwareUpdateAttempts);
    set("softwareUpdateAttemptDelay", softwareUpdateAttemptDelay);
    set("upgradeRebootSoftDeadlineHours", upgradeRebootSoftDeadlineHours);
    set("upgradeRebootForcedDeadlineHours", upgradeRebootForcedDeadlineHours);
    set("denyPersonalDataCollection", denyPersonalDataCollection);
    set("locationRefreshInterval", locationRefreshInterval);
    set("deviceState", HXIClient::convertToValueState(deviceState));
    set("dravikRouting", dravikRouting);
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::number(i + 1);
        const Dravik& relay = dravikRelays[static_cast<size_t>(i)];
        values.entries.append({QStringLiteral("dravik") + n, relay.host.value});
        values.entries.append({QStringLiteral("dravik") + n + QStringLiteral("Port"), static_cast<qint32>(relay.port)});
    }
    return values;
}

bool PrefManager::writeConfig()
{
    ConfigLock& guard = configLock();
    quint64 handed = 0;
    {
        QMutexLocker lock(&guard);
        const std::optional<SettingsFile> file = settingsFile();
        if (!file) {
            LOG_FATAL("PrefManager: settings are not writable.");
            return false;
        }
        syncName(false, true);
        // Handed over under the lock: in the order the values were taken.
        handed = m_writer.hand(valuesToWrite(*file));
    }
    // The disk may take its time: nobody waits for this thread's holds meanwhile.
    const ConfigLock::Released released(guard);
    return m_writer.waitFor(handed);
}

void PrefManager::syncName(bool force, bool keepIfComputerNameEmpty)
{
    if (!force && syncComputerName == 0)
        return;
    const QString computerName = FileSystem::getThisComputerName();
    if (computerName == clientName || (keepIfComputerNameEmpty && computerName.isEmpty()))
        return;
    notifyComputerNameChanged();
    clientName = computerName;
}

} // namespace HX
