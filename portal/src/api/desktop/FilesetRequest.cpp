#include "portal/src/api/desktop/FilesetRequest.h"

#include "portal/src/api/desktop/JsonFields.h"

#include <QJsonArray>

using namespace JsonFields;

FilesetRequest FilesetRequest::fromJson(const QJsonObject& json)
{
    return FilesetRequest{requiredText(json, u"logged_in_user_name"), flag(json, u"has_logged_out")};
}

QJsonObject FilesetRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("logged_in_user_name"), loggedInUserName},
                       {QStringLiteral("has_logged_out"), hasLoggedOut.value_or(false)},
                       {QStringLiteral("filesets_to_modify"), QJsonArray()}};
}
