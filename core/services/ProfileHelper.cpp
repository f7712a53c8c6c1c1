#include "core/services/ProfileHelper.h"

#include "core/foundation/Logger.h"
#include "core/foundation/PListDocument.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/foundation/Utilities.h"
#include "core/platform/SystemTools.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <unistd.h>

namespace HX {

std::map<bool, QPair<QDateTime, QVariantList>> ProfileHelper::ms_cache;
QVariantList ProfileHelper::s_allConfigurationProfiles;
bool ProfileHelper::s_toolMissingLogged = false;

namespace {

constexpr SystemTool kTool = SystemTool::ConfigurationProfiles;
const int kWaitMs = 30000;

ProcessResult runTool(const QStringList& arguments)
{
    return systemTools().run(kTool, ProcessRequest::command(QString(), arguments, kWaitMs));
}

bool toolAvailable()
{
    return systemTools().available(kTool);
}
const QString kGroup = QStringLiteral("user_profiles");

QDateTime now()
{
    return QDateTime::fromMSecsSinceEpoch(currentTimeMs());
}

QString currentUserName()
{
    return Utilities::getUser(unsigned(::geteuid())).first;
}

std::unique_ptr<QSettings> store()
{
    return Utilities::localSettings(QSettings::UserScope, QString(), QString());
}

// The tool names its output file itself: with or without ".plist".
QString outputFile(const QString& path)
{
    return QFile::exists(path) ? path : path + QStringLiteral(".plist");
}

ProfileHelper::ModelProfileRecord extractModelProfileInfo(QSettings& settings, const QString& identifier)
{
    gpb_kiosk::ModelProfile profile;
    profile.set_profile_id(identifier.toStdString());
    profile.set_fs_id(settings.value(QStringLiteral("fileset_id")).toUInt());
    profile.set_version(settings.value(QStringLiteral("fileset_version"), 1).toUInt());
    profile.set_reinstall(settings.value(QStringLiteral("reinstall_flag"), true).toBool());
    profile.set_force_reinstall_count(settings.value(QStringLiteral("force_reinstall_count"), 0).toUInt());
    return {profile, settings.value(QStringLiteral("removal_password")).toString()};
}

} // namespace

QVariantList ProfileHelper::getProfilesList(bool computerLevel)
{
    QPair<QDateTime, QVariantList>& entry = ms_cache[computerLevel];
    if (entry.first.isValid() && qAbs(entry.first.secsTo(now())) <= 59)
        return entry.second;

    // Without the tool there are no profiles: the platform said so once, at start.
    if (!toolAvailable()) {
        entry.first = now();
        return entry.second;
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        LOG_FATAL("[%1]: Failed to get the list of installed profiles.", "getProfilesList");
        return entry.second;
    }
    const QString path = folder.filePath(QStringLiteral("profiles"));
    const ProcessResult result
        = runTool({computerLevel ? QStringLiteral("-C") : QStringLiteral("-L"), QStringLiteral("-o"), path});
    if (result.outcome == ProcessResult::Outcome::FailedToStart) {
        // A computer without the tool holds no profiles: asked again after the minute, said once.
        if (!s_toolMissingLogged)
            LOG_FATAL("[%1]: Failed to get the list of installed profiles: %2 could not be started.", "getProfilesList",
                      macToolProgram(kTool));
        s_toolMissingLogged = true;
        entry.first = now();
        return entry.second;
    }
    QFile file(outputFile(path));
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_FATAL("[%1]: Failed to get the list of installed profiles - could not open plist file.", "getProfilesList");
        return entry.second;
    }
    const PListDocument document(&file);
    entry = {now(), document.isEmpty() ? QVariantList() : document.cbegin().value().toList()};
    return entry.second;
}

void ProfileHelper::clearCache()
{
    ms_cache.clear();
}

void ProfileHelper::reloadAllConfigurationProfiles()
{
    s_allConfigurationProfiles.clear();
    QTemporaryDir folder;
    if (!toolAvailable()) {
        // Nothing to list here; said once, at start.
    } else if (!folder.isValid()) {
        LOG_FATAL("[%1]: Failed to get the list of installed profiles.", "reloadAllConfigurationProfiles");
    } else {
        const QString path = folder.filePath(QStringLiteral("profiles"));
        const QStringList arguments{QStringLiteral("-P"), QStringLiteral("-o"), path};
        const ProcessResult result = runTool(arguments);
        LOG_DEBUG("[%1] Process (%2 %3) returned exitStatus: %4, exitCode: %5", "reloadAllConfigurationProfiles",
                  macToolProgram(kTool),
                  arguments.join(QLatin1Char(' ')), result.outcome == ProcessResult::Outcome::Signalled ? 1 : 0,
                  result.exitCode);
        QFile file(outputFile(path));
        if (!file.open(QIODevice::ReadOnly)) {
            LOG_FATAL("[%1]: Failed to get the list of installed profiles - could not open plist file.",
                      "reloadAllConfigurationProfiles");
        } else {
            const PListDocument document(&file);
            for (auto it = document.cbegin(); it != document.cend(); ++it)
                s_allConfigurationProfiles.append(it.value().toList());
        }
    }
    LOG_INFO("[%1] /usr/bin/profiles -P returned %2 profiles", "reloadAllConfigurationProfiles",
             s_allConfigurationProfiles.size());
    for (const QVariant& profile : std::as_const(s_allConfigurationProfiles))
        LOG_INFO("[%1] Profile: %2", "reloadAllConfigurationProfiles",
                 profile.toMap().value(QStringLiteral("ProfileIdentifier")).toString());
}

QVariantList ProfileHelper::getAllConfigurationProfiles()
{
    return s_allConfigurationProfiles;
}

QStringList ProfileHelper::getInstalledProfilesForCurrentUser()
{
    QStringList identifiers;
    for (const QVariant& profile : getProfilesList(false))
        identifiers << profile.toMap().value(QStringLiteral("ProfileIdentifier")).toString();
    return identifiers;
}

bool ProfileHelper::_executeVerifyProfileProcessAsCurrentUser(const QString& identifier)
{
    return getInstalledProfilesForCurrentUser().contains(identifier);
}

bool ProfileHelper::verifyProfileForCurrentUser(const QString& identifier, bool logFailure)
{
    const bool installed = _executeVerifyProfileProcessAsCurrentUser(identifier);
    if (!installed && logFailure)
        LOG_INFO("Profile %1 failed verification for user %2.", identifier, currentUserName());
    return installed;
}

int ProfileHelper::executeProfileProcessAsCurrentUser(const QString& target, bool remove, QString& output)
{
    QStringList arguments{QStringLiteral("-f")};
    if (remove) {
        arguments << QStringLiteral("-R") << QStringLiteral("-p") << target;
        // The tool takes the removal password only on its command line.
        const QString password = loadModelProfile(target).second;
        if (!password.isEmpty())
            arguments << QStringLiteral("-z") << password;
    } else {
        arguments << QStringLiteral("-I") << QStringLiteral("-F") << target;
    }
    if (!toolAvailable()) {
        output += QStringLiteral("configuration profiles are not available on this platform");
        return -1;
    }
    const ProcessResult result = runTool(arguments);
    output += QString::fromLocal8Bit(result.standardOutput);
    if (result.finished())
        return result.exitCode;
    // Never a success: a run stopped at the wait has done who knows what.
    LOG_FATAL("[%1] %2 did not finish: %3", "executeProfileProcessAsCurrentUser", macToolProgram(kTool),
              result.errorText);
    return -1;
}

QString ProfileHelper::installProfileForCurrentUser(const gpb_kiosk::ModelProfile& profile, const QString& path)
{
    const QString identifier = QString::fromStdString(profile.profile_id());
    QString output;
    if (!loadModelProfile(identifier).second.isEmpty())
        removeProfileForCurrentUser(identifier, output);
    QString result;
    if (executeProfileProcessAsCurrentUser(path, false, output) != 0)
        result = QStringLiteral("Failed to install profile %1, reason %2").arg(path, output);
    saveModelProfile(profile, profileRemovalPasscode(path));
    return result;
}

int ProfileHelper::removeProfileForCurrentUser(const QString& identifier, QString& output)
{
    const int code = executeProfileProcessAsCurrentUser(identifier, true, output);
    if (code != 0)
        LOG_INFO("Profile %1 failed uninstallation for user %2, output:\n%3", identifier, currentUserName(), output);
    if (!_executeVerifyProfileProcessAsCurrentUser(identifier)) {
        const auto settings = store();
        settings->beginGroup(kGroup);
        settings->remove(identifier);
        settings->endGroup();
    }
    return code;
}

QHash<QString, ProfileHelper::ModelProfileRecord> ProfileHelper::loadModelProfiles()
{
    QHash<QString, ModelProfileRecord> records;
    const auto settings = store();
    settings->beginGroup(kGroup);
    for (const QString& identifier : settings->childGroups()) {
        settings->beginGroup(identifier);
        records.insert(identifier, extractModelProfileInfo(*settings, identifier));
        settings->endGroup();
    }
    return records;
}

ProfileHelper::ModelProfileRecord ProfileHelper::loadModelProfile(const QString& identifier)
{
    const auto settings = store();
    settings->beginGroup(kGroup);
    if (!settings->childGroups().contains(identifier))
        return {gpb_kiosk::ModelProfile(), QString()};
    settings->beginGroup(identifier);
    return extractModelProfileInfo(*settings, identifier);
}

void ProfileHelper::saveModelProfile(const gpb_kiosk::ModelProfile& profile, const QString& removalPassword)
{
    const auto settings = store();
    settings->beginGroup(kGroup);
    settings->beginGroup(QString::fromStdString(profile.profile_id()));
    settings->setValue(QStringLiteral("fileset_id"), profile.fs_id());
    settings->setValue(QStringLiteral("fileset_version"), profile.version());
    if (profile.has_reinstall())
        settings->setValue(QStringLiteral("reinstall_flag"), profile.reinstall());
    settings->setValue(QStringLiteral("force_reinstall_count"), profile.force_reinstall_count());
    settings->setValue(QStringLiteral("removal_password"), removalPassword);
    settings->endGroup();
    settings->endGroup();
    // The store holds a removal password: readable by the daemon's account alone.
    Utilities::syncSettings(*settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString ProfileHelper::profileRemovalPasscode(const QString& path)
{
    const PListDocument document = PListDocument::fromPath(path, false);
    for (const QVariant& payload : document.value(QStringLiteral("PayloadContent")).toList()) {
        const QVariantMap map = payload.toMap();
        if (map.value(QStringLiteral("PayloadType")).toString() == QLatin1String("com.apple.profileRemovalPassword"))
            return map.value(QStringLiteral("RemovalPassword")).toString();
    }
    return QString();
}

bool ProfileHelper::isMDMEnrolled()
{
    for (const QVariant& profile : getProfilesList(true)) {
        const QVariantMap map = profile.toMap();
        if (map.value(QStringLiteral("ProfileType")).toString() == QLatin1String("Configuration")
            && map.value(QStringLiteral("ProfileIdentifier")).toString().startsWith(QLatin1String("com.halvex")))
            return true;
    }
    return false;
}

bool ProfileHelper::isFDEwithPRKProfileInstalled()
{
    for (const QVariant& profile : getProfilesList(false)) {
        const QVariantMap map = profile.toMap();
        if (!map.contains(QStringLiteral("ProfileItems")))
            continue;
        for (const QVariant& item : map.value(QStringLiteral("ProfileItems")).toList()) {
            const QVariantMap payload = item.toMap();
            if (payload.value(QStringLiteral("PayloadType")).toString() != QLatin1String("com.apple.MCX.FileVault2"))
                continue;
            const bool useKey =
                payload.value(QStringLiteral("PayloadContent")).toMap().value(QStringLiteral("UseRecoveryKey")).toBool();
            LOG_INFO("Full disk encryption (FDE) profile installed with UseRecoveryKey=%1",
                     useKey ? QStringLiteral("yes") : QStringLiteral("no"));
            return useKey;
        }
    }
    return false;
}

void ProfileHelper::resetForTests()
{
    ms_cache.clear();
    s_allConfigurationProfiles.clear();
    s_toolMissingLogged = false;
}

} // namespace HX
