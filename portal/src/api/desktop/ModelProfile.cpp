#include "portal/src/api/desktop/ModelProfile.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

ModelProfile ModelProfile::fromJson(const QJsonObject& json)
{
    ModelProfile profile;
    profile.profileId = text(json, u"profileId").value_or(QString());
    profile.fsId = integer(json, u"fsId").value_or(-1);
    profile.version = integer(json, u"version").value_or(0);
    profile.reinstall = flag(json, u"reinstall");
    profile.forceReinstallCount = integer(json, u"forceReinstallCount");
    return profile;
}

QJsonObject ModelProfile::toJson() const
{
    return QJsonObject{{QStringLiteral("profileId"), profileId},
                       {QStringLiteral("fsId"), fsId},
                       {QStringLiteral("version"), version},
                       {QStringLiteral("reinstall"), orNull(reinstall)},
                       {QStringLiteral("forceReinstallCount"), orNull(forceReinstallCount)}};
}
