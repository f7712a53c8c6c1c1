/*
 * Builds bus names that depend on an id or a name by joining fixed text with the input; ids are
 * written in decimal.
 */
#include "core/messaging/MessagingNames.h"

namespace msg {

// Joined rather than built with qstr: a "%2" inside a name would take the next argument.
QByteArray clientSubject(ucgid_t id)
{
    // Id 42 gives "client.42.>"; the ">" matches one or more further tokens, so this is for
    // subscribing, not publishing.
    return QByteArrayLiteral("client.") + QByteArray::number(quint64(id)) + QByteArrayLiteral(".>");
}

QByteArray clientStreamConsumer(ucgid_t id)
{
    // Joined with an underscore, as a consumer name may not contain dots: "client_42".
    return QByteArrayLiteral("client_") + QByteArray::number(quint64(id));
}

QByteArray dravikTopic(const QString& name)
{
    return QByteArrayLiteral("dravik.") + name.toUtf8();
}

QByteArray dravikCertificateChangeTopic(const QString& name)
{
    return dravikTopic(name) + QByteArrayLiteral(".certificate_change");
}

QByteArray dravikUpgradeTopic(const QString& name)
{
    return dravikTopic(name) + QByteArrayLiteral(".upgrade");
}

QByteArray clientTopicForFirmwareCommands(const QByteArray& prefix, const QString& name)
{
    return prefix + '.' + name.toUtf8();
}

QByteArray kAdminNotificationsForUser(unsigned int userId)
{
    return QByteArrayLiteral("admin_notifications.") + QByteArray::number(userId) + QByteArrayLiteral(".changed");
}

} // namespace msg
