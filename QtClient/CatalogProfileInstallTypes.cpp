// The catalog's records of how each configuration profile was installed, kept in its settings
// store under "ProfilesInstallationType", one sub-group per scope.
#include "QtClient/Catalog.h"

#include "core/inventory/LoggedOnUsers.h"
#include "core/services/ProfileHelper.h"

namespace HX {

namespace {

// Empty when the scope is a user's and nobody is signed in: such a record would land outside
// every scope's group.
QString scopeGroup(int scope)
{
    return scope == 1 ? kSystemProfileInstallation : LoggedOnUsers::activeUser();
}

} // namespace

int Catalog::profileInstallType(const QString& profileID, int scope) const
{
    if (!ProfileHelper::isMDMEnrolled())
        return 1;
    const QString group = scopeGroup(scope);
    if (group.isEmpty() || profileID.isEmpty() || !_settings)
        return 2;
    _settings->beginGroup(kProfilesInstallType);
    _settings->beginGroup(group);
    const int type = _settings->value(profileID, 2).toInt();
    _settings->endGroup();
    _settings->endGroup();
    return type;
}

void Catalog::setProfileInstallType(const QString& profileID, int scope, int type)
{
    const QString group = scopeGroup(scope);
    if (group.isEmpty() || profileID.isEmpty() || !_settings)
        return;
    _settings->beginGroup(kProfilesInstallType);
    _settings->beginGroup(group);
    _settings->setValue(profileID, type);
    _settings->endGroup();
    _settings->endGroup();
}

QStringList Catalog::usersForProfileByType(const QString& profileID, int scope) const
{
    QStringList names;
    if (!_settings || (scope != 1 && scope != 2))
        return names;
    _settings->beginGroup(kProfilesInstallType);
    for (const QString& group : _settings->childGroups()) {
        if ((group == kSystemProfileInstallation) != (scope == 1))
            continue;
        _settings->beginGroup(group);
        if (_settings->contains(profileID))
            names << group;
        _settings->endGroup();
    }
    _settings->endGroup();
    return names;
}

void Catalog::removeInstalledByInfo(const QString& profileID, int scope)
{
    if (!_settings)
        return;
    _settings->beginGroup(kProfilesInstallType);
    for (const QString& group : _settings->childGroups()) {
        if ((group == kSystemProfileInstallation) != (scope == 1))
            continue;
        _settings->beginGroup(group);
        _settings->remove(profileID);
        _settings->endGroup();
    }
    _settings->endGroup();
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

QStringList Catalog::usersForProfileInstalledBy(const QSharedPointer<FilesetContainer>&, int) const
{
    return {};
}

void Catalog::updateProfilesInstallType() {}

} // namespace HX
