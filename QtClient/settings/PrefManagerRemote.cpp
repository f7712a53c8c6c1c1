// The remote forms of the configuration: the client-monitor map, the merge of a delivered
// preferences file, and the setters the server and the imaging server use.
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/Logger.h"
#include "core/foundation/PListDocument.h"
#include "core/foundation/TextHelpers.h"

#include <QFile>
#include <QMutexLocker>

namespace HX {

QVariantMap PrefManager::toClientMonitorFormat() const
{
    QMutexLocker lock(&configLock());
    QVariantMap map;
    map.insert(QStringLiteral("syncComputerName"), syncComputerName);
    map.insert(QStringLiteral("clientName"), clientName);
    map.insert(QStringLiteral("serverName"), server.value);
    map.insert(QStringLiteral("serverPort"), primaryPort);
    map.insert(QStringLiteral("vncManaged"), vncManaged);
    map.insert(QStringLiteral("vncPromptClient"), vncPromptClient);
    map.insert(QStringLiteral("debugLevel"), debugLevel);
    map.insert(QStringLiteral("fsInterval"), fileCheckInterval);
    map.insert(QStringLiteral("tickleTime"), tickleInterval);
    map.insert(QStringLiteral("denyPersonalDataCollection"), denyPersonalDataCollection);
    map.insert(QStringLiteral("locationRefreshInterval"), locationRefreshInterval);
    map.insert(QStringLiteral("dravikRouting"), dravikRouting);
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::number(i + 1);
        map.insert(QStringLiteral("dravik") + n, dravikRelays[static_cast<size_t>(i)].host.value);
        map.insert(QStringLiteral("dravik") + n + QStringLiteral("Port"), dravikRelays[static_cast<size_t>(i)].port);
    }
    map.insert(QStringLiteral("freeSpace"), freeSpaceMargin);
    return map;
}

void PrefManager::fromClientMonitorFormat(const QVariantMap& map)
{
    QMutexLocker lock(&configLock());
    auto flag = [&](const char* key, bool& member) {
        if (map.contains(QLatin1String(key)))
            member = map.value(QLatin1String(key)).toBool();
    };
    auto number = [&](const char* key, qint32& member) {
        if (map.contains(QLatin1String(key)))
            member = map.value(QLatin1String(key)).toInt();
    };
    flag("vncManaged", vncManaged);
    flag("vncPromptClient", vncPromptClient);
    number("debugLevel", debugLevel);
    number("fsInterval", fileCheckInterval);
    number("tickleTime", tickleInterval);
    flag("denyPersonalDataCollection", denyPersonalDataCollection);
    number("locationRefreshInterval", locationRefreshInterval);
    flag("dravikRouting", dravikRouting);
    for (int i = 0; i < 5; ++i)
        readDravikConfigFromClientMonitorFormat(map, i);
    if (map.contains(QStringLiteral("freeSpace")))
        freeSpaceMargin = map.value(QStringLiteral("freeSpace")).toLongLong();
}

void PrefManager::readDravikConfigFromClientMonitorFormat(const QVariantMap& map, int index)
{
    QMutexLocker lock(&configLock());
    Dravik& relay = dravikRelays.at(static_cast<size_t>(index));
    const QString key = QStringLiteral("dravik") + QString::number(index + 1);
    const QString text = map.contains(key) ? map.value(key).toString() : relay.host.value;
    if (text == relay.host.value)
        return;
    relay.host = text;
    relay.port = relay.host.isSet() ? 20013 : 0;
}

bool PrefManager::readDravikConfig(const PListDocument& document, int index, bool /*fromFile*/)
{
    QMutexLocker lock(&configLock());
    Dravik& relay = dravikRelays.at(static_cast<size_t>(index));
    const QString n = QString::number(index + 1);
    const QString portKey = QStringLiteral("dravik") + n + QStringLiteral("Port");
    const QString hostKey = QStringLiteral("dravik") + n;
    const QString legacyKey = hostKey + QStringLiteral("IP");
    const QString oldHost = relay.host.value;
    const quint16 oldPort = relay.port;
    if (document.contains(portKey))
        relay.port = validatedPort(document.value(portKey).toLongLong());
    else
        relay.port = validatedPort(relay.port);
    if (document.contains(hostKey))
        relay.host = document.value(hostKey).toString();
    if (document.contains(legacyKey))
        relay.host = document.value(legacyKey).toString();
    return relay.port != oldPort || relay.host.value != oldHost;
}

void PrefManager::mergeWithNewPrefs(const QString& path)
{
    LOG_INFO("Activating superprefs file from %1", path);
    {
        QMutexLocker lock(&configLock());
        QFile file(path);
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            return;
        file.close();
        const PListDocument d = PListDocument::fromPath(path, true);
        auto has = [&](const char* key) { return d.contains(QLatin1String(key)); };
        auto get = [&](const char* key) { return d.value(QLatin1String(key)); };
        auto port = [&](const char* key, quint16& member, quint16 replacement) {
            if (!has(key))
                return;
            const quint16 p = validatedPort(get(key).toUInt());
            member = p == 0 ? replacement : p;
        };
        auto integer = [&](const char* key, qint32& member) {
            if (has(key))
                member = get(key).toInt();
        };
        if (has("server"))
            server = get("server").toString();
        port("primaryPort", primaryPort, 20015);
        port("monitorPort", monitorPort, 20010);
        port("kioskPort", kioskPort, 20020);
        if (has("vncManaged"))
            vncManaged = get("vncManaged").toBool();
        if (has("vncPromptClient"))
            vncPromptClient = get("vncPromptClient").toBool();
        if (has("freeSpaceMargin"))
            freeSpaceMargin = get("freeSpaceMargin").toLongLong();
        integer("debugLevel", debugLevel);
        integer("fileCheckInterval", fileCheckInterval);
        integer("tickleInterval", tickleInterval);
        integer("setUsersFilesOwner", setUsersFilesOwner);
        integer("syncComputerName", syncComputerName);
        integer("locationRefreshInterval", locationRefreshInterval);
        if (has("deviceState"))
            deviceState = HXIClient::convertFromValueState(get("deviceState").toInt());
        if (has("denyPersonalDataCollection")) {
            // An integer: a boolean true counts as 1, a text as 0.
            const QVariant v = get("denyPersonalDataCollection");
            const int number = v.typeId() == QMetaType::QString ? 0 : v.toInt();
            denyPersonalDataCollection = number != 0;
        }
        if (has("connectorProbeAttempts"))
            connectorProbeAttempts = static_cast<quint32>(get("connectorProbeAttempts").toInt());
        if (has("connectorProbeAttemptDelay"))
            connectorProbeAttemptDelay = get("connectorProbeAttemptDelay").toInt();
        if (has("softwareUpdateAttempts"))
            softwareUpdateAttempts = get("softwareUpdateAttempts").toUInt();
        integer("softwareUpdateAttemptDelay", softwareUpdateAttemptDelay);
        integer("upgradeRebootSoftDeadlineHours", upgradeRebootSoftDeadlineHours);
        integer("upgradeRebootForcedDeadlineHours", upgradeRebootForcedDeadlineHours);
        if (has("hxPasswordData"))
            statusPassword = morphToClearText(QString::fromUtf8(get("hxPasswordData").toByteArray()));
        else if (has("hxPassword"))
            statusPassword = morphToClearText(get("hxPassword").toString());
        if (has("dravikRouting"))
            dravikRouting = get("dravikRouting").toBool();
        for (int i = 0; i < 5; ++i)
            readDravikConfig(d, i, false);
        syncName(false, false);
        checkValidity();
        writeConfig();
    }
    Q_EMIT preferencesChanged(this);
}

void PrefManager::setNameFromServer(const QString& name)
{
    QMutexLocker lock(&configLock());
    if (name == clientName)
        return;
    LOG_INFO("PrefManager received new user from server: %1", name);
    clientName = name;
    syncComputerName = 0;
    writeConfig();
}

void PrefManager::setServer(const QString& host)
{
    QMutexLocker lock(&configLock());
    server = host;
}

} // namespace HX
