#include "portal/src/api/desktop/RebootStatus.h"

#include "portal/src/api/desktop/JsonFields.h"

#include "core/foundation/ProcessFlags.h"

using namespace JsonFields;

namespace {

bool past(qint64 deadline)
{
    if (deadline == RebootStatus::kNoDeadline || deadline > std::numeric_limits<qint64>::max() / 1000)
        return false;
    if (deadline < std::numeric_limits<qint64>::min() / 1000)
        return true;
    return deadline * 1000 < currentTimeMs();
}

} // namespace

RebootStatus RebootStatus::fromJson(const QJsonObject& json)
{
    RebootStatus status;
    status.shouldReboot = flag(json, u"shouldReboot");
    status.statusText = text(json, u"statusText");
    status.progress = number(json, u"progress");
    status.message = text(json, u"message");
    status.messageDetail = text(json, u"messageDetail");
    status.softRebootDeadline = int64Text(json, u"softRebootDeadline").value_or(kNoDeadline);
    status.forcedRebootDeadline = int64Text(json, u"forcedRebootDeadline").value_or(kNoDeadline);
    status.rebootInstallRunning = json.value(u"rebootInstallRunning") == QJsonValue(true);
    return status;
}

QJsonObject RebootStatus::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("shouldReboot"), orNull(shouldReboot));
    json.insert(QStringLiteral("statusText"), orNull(statusText));
    json.insert(QStringLiteral("progress"), orNull(progress));
    json.insert(QStringLiteral("message"), orNull(message));
    json.insert(QStringLiteral("messageDetail"), orNull(messageDetail));
    json.insert(QStringLiteral("softRebootDeadline"), softRebootDeadline);
    json.insert(QStringLiteral("forcedRebootDeadline"), forcedRebootDeadline);
    json.insert(QStringLiteral("rebootInstallRunning"), rebootInstallRunning);
    return json;
}

bool RebootStatus::pastSoftDeadline() const
{
    return past(softRebootDeadline);
}

bool RebootStatus::pastForcedDeadline() const
{
    return past(forcedRebootDeadline);
}

bool RebootStatus::pastDeadline() const
{
    return pastSoftDeadline() || pastForcedDeadline();
}

bool RebootStatus::deadlineIsForced() const
{
    if (forcedRebootDeadline <= softRebootDeadline)
        return true;
    return pastSoftDeadline() && forcedRebootDeadline != kNoDeadline;
}
