// The catalog's records of how each configuration profile was installed, kept in its settings
// store under "ProfilesInstallationType", one sub-group per scope.
//
// Profile IDs and user names come from outside (the server's profiles, the account database)
// and QSettings takes "/" as its group separator: a user named "system/x" would otherwise write
// into the system scope's group, and an ID "a/b" would become a group of its own. Both are
// stored escaped ("%" and "/" percent-encoded, a user named "system" as "%73ystem" so that it
// is not taken for the system scope); ordinary IDs and names are stored unchanged, so existing
// settings files still read.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"

#include "QtClient/settings/PrefManager.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/inventory/LoggedOnUsers.h"
#include "core/services/ProfileHelper.h"

#include <QSet>

namespace HX {

namespace {

constexpr int kSystemScope = 1;
constexpr int kUserScopes = 2;

QString escapedName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('%'))
            out += QLatin1String("%25");
        else if (c == QLatin1Char('/'))
            out += QLatin1String("%2F");
        else
            out += c;
    }
    return out;
}

// The sub-group of a user's scope.
QString userGroup(const QString& user)
{
    if (user == kSystemProfileInstallation)
        return QStringLiteral("%73") + user.mid(1);
    return escapedName(user);
}

// The user name of a sub-group other than the system scope's: undoes userGroup.
QString userOfGroup(const QString& group)
{
    QString out;
    out.reserve(group.size());
    for (qsizetype i = 0; i < group.size(); ++i) {
        const QStringView code = QStringView(group).mid(i, 3);
        if (code.compare(QLatin1String("%25"), Qt::CaseInsensitive) == 0)
            out += QLatin1Char('%');
        else if (code.compare(QLatin1String("%2F"), Qt::CaseInsensitive) == 0)
            out += QLatin1Char('/');
        else if (code == QLatin1String("%73"))
            out += QLatin1Char('s');
        else {
            out += group.at(i);
            continue;
        }
        i += 2;
    }
    return out;
}

bool isSystemGroup(const QString& group)
{
    return group == kSystemProfileInstallation;
}

// Empty when the scope is a user's and nobody is signed in: such a record would land outside
// every scope's group.
QString scopeGroup(int scope)
{
    if (scope == kSystemScope)
        return kSystemProfileInstallation;
    const QString user = LoggedOnUsers::activeUser();
    return user.isEmpty() ? QString() : userGroup(user);
}

// Opens "ProfilesInstallationType" for as long as it lives.
class InstallTypesGroup {
public:
    explicit InstallTypesGroup(QSettings& settings) : m_settings(settings) { m_settings.beginGroup(kProfilesInstallType); }
    ~InstallTypesGroup() { m_settings.endGroup(); }
    InstallTypesGroup(const InstallTypesGroup&) = delete;
    InstallTypesGroup& operator=(const InstallTypesGroup&) = delete;

private:
    QSettings& m_settings;
};

} // namespace

int Catalog::profileInstallType(const QString& profileID, int scope) const
{
    if (!mdmEnrolled())
        return 1;
    const QString group = scopeGroup(scope);
    if (group.isEmpty() || profileID.isEmpty() || !fileState().settings)
        return 2;
    InstallTypesGroup top(*fileState().settings);
    fileState().settings->beginGroup(group);
    const int type = fileState().settings->value(escapedName(profileID), 2).toInt();
    fileState().settings->endGroup();
    return type;
}

void Catalog::setProfileInstallType(const QString& profileID, int scope, int type)
{
    const QString group = scopeGroup(scope);
    if (group.isEmpty() || profileID.isEmpty() || !fileState().settings)
        return;
    InstallTypesGroup top(*fileState().settings);
    fileState().settings->beginGroup(group);
    fileState().settings->setValue(escapedName(profileID), type);
    fileState().settings->endGroup();
}

QStringList Catalog::usersForProfileByType(const QString& profileID, int scope) const
{
    QStringList names;
    if (!fileState().settings || profileID.isEmpty() || (scope != kSystemScope && scope != kUserScopes))
        return names;
    const QString key = escapedName(profileID);
    InstallTypesGroup top(*fileState().settings);
    for (const QString& group : fileState().settings->childGroups()) {
        if (isSystemGroup(group) != (scope == kSystemScope))
            continue;
        fileState().settings->beginGroup(group);
        if (fileState().settings->contains(key))
            names << (isSystemGroup(group) ? group : userOfGroup(group));
        fileState().settings->endGroup();
    }
    return names;
}

void Catalog::removeInstalledByInfo(const QString& profileID, int scope)
{
    if (!fileState().settings || profileID.isEmpty())
        return;
    const QString key = escapedName(profileID);
    InstallTypesGroup top(*fileState().settings);
    for (const QString& group : fileState().settings->childGroups()) {
        if (isSystemGroup(group) != (scope == kSystemScope))
            continue;
        fileState().settings->beginGroup(group);
        fileState().settings->remove(key);
        fileState().settings->endGroup();
    }
}

bool Catalog::isInstalledByMDMServer(const QString& profileID, int scope) const
{
    return profileInstallType(profileID, scope) == 2;
}

void Catalog::setInstalledByProfilesCommand(const QString& profileID, int scope)
{
    setProfileInstallType(profileID, scope, 1);
}

void Catalog::setInstalledByMDMServer(const QString& profileID, int scope)
{
    setProfileInstallType(profileID, scope, 2);
}

QStringList Catalog::usersForProfileInstalledBy(const QSharedPointer<FilesetContainer>& revision, int type) const
{
    QStringList names;
    if (!revision || !fileState().settings)
        return names;
    const QString profileID = revision->getProfileID(); // loads the properties the scopes are read from
    const bool system = revision->isSystemProfileFileset();
    const bool users = revision->isUsersProfileFileset();
    const int absent = mdmEnrolled() ? 2 : 1;
    const QString key = escapedName(profileID);
    InstallTypesGroup top(*fileState().settings);
    for (const QString& group : fileState().settings->childGroups()) {
        if (isSystemGroup(group) ? !system : !users)
            continue;
        fileState().settings->beginGroup(group);
        const int recorded = fileState().settings->value(key, absent).toInt();
        fileState().settings->endGroup();
        if (recorded == type)
            names << (isSystemGroup(group) ? group : userOfGroup(group));
    }
    return names;
}

void Catalog::updateProfilesInstallType()
{
    ProfileHelper::reloadAllConfigurationProfiles();
    QSet<QString> installed;
    for (const QVariant& profile : ProfileHelper::getAllConfigurationProfiles())
        installed.insert(profile.toMap().value(QStringLiteral("ProfileIdentifier")).toString());
    const bool inventoryOnly =
        HXSingleton<PrefManager>::instance()->managementMode == HXIClient::EManagement_mode::InventoryOnly;
    // A copy: fetching a missing container reports statuses whose handlers may change the map.
    const Inventory revisions = _inventory;
    for (auto it = revisions.cbegin(); it != revisions.cend(); ++it) {
        const QSharedPointer<FilesetContainer>& revision = it.value();
        if (!revision || revision->ensurePresentFilesetContainer() != 0)
            continue;
        if (!revision->isCritical() && inventoryOnly) {
            LOG_DEBUG("[%1] Inventory Only Client: skipping non critical %2", "updateProfilesInstallType",
                      describe(*revision));
            continue;
        }
        if (!FilesetPropertyTools::filesetIsProfile(revision->properties()))
            continue;
        const QString profile = revision->getProfileID();
        if (installed.contains(profile) && revision->isActive())
            continue;
        LOG_INFO("Removing install type info for %1, %2, status: %3", describe(*revision), profile,
                 static_cast<int>(revision->status));
        removeInstalledByInfo(profile, kSystemScope);
        removeInstalledByInfo(profile, kUserScopes);
    }
}

} // namespace HX
