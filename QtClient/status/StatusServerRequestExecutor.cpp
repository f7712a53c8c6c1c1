#include "QtClient/status/StatusServerRequestExecutor.h"

#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/status/PasswordTries.h"
#include "QtClient/status/StatusLines.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/Logger.h"
#include "core/foundation/MachineIdentity.h"
#include "core/foundation/MiniXml.h"
#include "core/foundation/ProcessFlags.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace HX {

namespace {
using records::fourCC;
}

std::unique_ptr<StatusServerRequestExecutorInterface>
defaultRequestExecutorFactory(const MonitorRequest& request, const QByteArray& payload, const QString& peer)
{
    return std::make_unique<StatusServerRequestExecutor>(request, payload, StatusServer::instance(), peer);
}

StatusServerRequestExecutor::StatusServerRequestExecutor(const MonitorRequest& request, QByteArray payload,
                                                         StatusServer* statusServer, QString peer)
    : m_statusServer(statusServer)
    , m_peer(std::move(peer))
    , m_request(request)
    , m_payload(std::move(payload))
{
    m_reply.magic = MonitorReply::kMagic;
}

bool StatusServerRequestExecutor::handleRequest()
{
    if (m_request.magic != MonitorRequest::kMagic)
        return false;
    m_reply.requestCode = m_request.requestCode;
    m_reply.platform = clientPlatformTypeFromSystemVersion();
    m_reply.cookie = m_request.cookie;
    m_reply.payloadFormat = m_request.payloadFormat;
    switch (m_request.requestCode) {
    case fourCC("HxEX"):
        if (m_request.parameter == fourCC("VERI")) {
            QMutexLocker lock(&PrefManager::configLock());
            HXSingleton<PrefManager>::instance()->verifyRequested = true;
        }
        break;
    case fourCC("HxGP"):
        sendPreferences();
        break;
    case fourCC("HxsP"):
        receivePreferences();
        break;
    case fourCC("HxLo"):
        sendLogfile();
        break;
    case fourCC("HxMG"):
        sendStatus();
        break;
    case fourCC("ScLo"):
        sendScriptLogfile();
        break;
    default:
        break;
    }
    if (m_unanswered)
        return false;
    m_reply.payloadLength = quint32(m_replyPayload.size());
    return true;
}

void StatusServerRequestExecutor::setReplyPayload(const QVariantMap& map)
{
    m_replyPayload = m_request.payloadFormat == MonitorRequest::kFormatJson ? jsonSerialize(QVariant(map))
                                                                            : miniXMLFromQVariantMap(map);
}

void StatusServerRequestExecutor::sendStatus()
{
    if (m_statusServer)
        setReplyPayload(m_statusServer->toVariantMap());
}

QVariantMap StatusServerRequestExecutor::preferenceRecord()
{
    PrefManager* prefs = HXSingleton<PrefManager>::instance();
    QMutexLocker lock(&PrefManager::configLock());
    QVariantMap map{
        {QStringLiteral("clientName"), prefs->clientName},
        {QStringLiteral("password"), QString()},
        {QStringLiteral("serverName"), prefs->server.value},
        {QStringLiteral("serverPort"), uint(prefs->primaryPort)},
        {QStringLiteral("clientPort"), uint(prefs->monitorPort)},
        {QStringLiteral("kioskPort"), uint(prefs->kioskPort)},
        {QStringLiteral("vncManaged"), prefs->vncManaged},
        {QStringLiteral("vncPromptClient"), prefs->vncPromptClient},
        {QStringLiteral("debugLevel"), prefs->debugLevel},
        {QStringLiteral("fsInterval"), prefs->fileCheckInterval},
        {QStringLiteral("tickleTime"), prefs->tickleInterval},
        {QStringLiteral("setFilesOwner"), prefs->setUsersFilesOwner},
        {QStringLiteral("syncComputerName"), prefs->syncComputerName},
        {QStringLiteral("denyPersonalDataCollection"), prefs->denyPersonalDataCollection},
        {QStringLiteral("locationRefreshInterval"), prefs->locationRefreshInterval},
        {QStringLiteral("dravikRouting"), prefs->dravikRouting},
        {QStringLiteral("freeSpace"), qlonglong(prefs->freeSpaceMargin)},
    };
    for (int i = 0; i < 5; ++i) {
        const QString key = QStringLiteral("dravik") + QString::number(i + 1);
        const PrefManager::Dravik& relay = prefs->dravikRelays[size_t(i)];
        map.insert(key, relay.host.value);
        map.insert(key + QStringLiteral("Port"), uint(relay.port));
    }
    return map;
}

void StatusServerRequestExecutor::sendPreferences()
{
    setReplyPayload(preferenceRecord());
}

void StatusServerRequestExecutor::receivePreferences()
{
    PrefManager* prefs = HXSingleton<PrefManager>::instance();
    QByteArray doc = m_payload;
    auto text = [&](const char* key, auto&& apply) {
        QString value;
        if (miniXMLGetUnicodeString(&doc, key, value) == 0)
            apply(value);
    };
    auto number = [&](const char* key, auto&& apply) {
        quint32 value = 0;
        if (miniXMLGetUint32(&doc, key, &value) == 0)
            apply(value);
    };
    const QString peer = m_peer.isEmpty() ? QStringLiteral("(unknown)") : m_peer;
    const QString address = peerAddressGroup(peer);
    PasswordTries& tries = PasswordTries::instance();
    const qint64 now = currentTimeMs();
    // A refusal is told once, then summed: a flood of them cannot fill the log.
    auto refuse = [&](const QString& why) {
        qint64 refused = 0;
        if (tries.tellRefusal(now, refused))
            LOG_WARN("Preferences from client monitor %1 refused: %2 (%3 refused so far)", peer, why, refused);
    };
    // A peer whose tries pause, or any while the whole socket had its share of wrong tries, is
    // not checked at all and gets no answer, so guessing goes no faster with more tries.
    bool overall = false;
    if (const qint64 left = tries.pauseLeft(address, now, &overall)) {
        m_unanswered = true;
        refuse(overall ? QStringLiteral("too many wrong status passwords came from all peers: every try pauses for "
                                        "%1 s more")
                             .arg((left + 999) / 1000)
                       : QStringLiteral("its status password tries pause for %1 s more").arg((left + 999) / 1000));
        return;
    }
    {
        QMutexLocker lock(&PrefManager::configLock());
        // Nothing unauthenticated changes where the daemon connects: the record must carry the
        // current status password, and no password at all is configured means no change at all.
        // The password itself is only ever changed by the configuration's owner.
        QString password;
        const bool carried = miniXMLGetUnicodeString(&doc, "password", password) == 0;
        if (prefs->statusPassword.isEmpty()) {
            refuse(QStringLiteral("no status password is configured"));
            return;
        }
        if (!carried || password != prefs->statusPassword) {
            int wrong = 0;
            const qint64 pause = tries.recordWrong(address, now, &wrong);
            if (pause > 0)
                StatusLines::instance().say(LogLevel::WARN, QStringLiteral("pause"), address,
                                            qstr("[StatusServer] %1 wrong status passwords from %2: its tries pause "
                                                 "for %3 s",
                                                 wrong, address, pause / 1000));
            refuse(carried ? QStringLiteral("wrong status password") : QStringLiteral("no status password given"));
            return;
        }
        tries.recordRight(address, now);
        text("clientName", [&](const QString& v) { prefs->clientName = v; });
        text("serverName", [&](const QString& v) { prefs->setServer(v); });
        number("serverPort", [&](quint32 v) { prefs->primaryPort = validatedPort(v); });
        number("clientPort", [&](quint32 v) { prefs->monitorPort = validatedPort(v); });
        number("kioskPort", [&](quint32 v) { prefs->kioskPort = validatedPort(v); });
        number("vncManaged", [&](quint32 v) { prefs->vncManaged = v != 0; });
        number("vncPromptClient", [&](quint32 v) { prefs->vncPromptClient = v != 0; });
        number("denyPersonalDataCollection", [&](quint32 v) { prefs->denyPersonalDataCollection = v != 0; });
        number("locationRefreshInterval", [&](quint32 v) { prefs->locationRefreshInterval = qint32(v); });
        number("debugLevel", [&](quint32 v) { prefs->debugLevel = qint32(v); });
        number("fsInterval", [&](quint32 v) { prefs->fileCheckInterval = qint32(v); });
        number("tickleTime", [&](quint32 v) { prefs->tickleInterval = qint32(v); });
        number("setFilesOwner", [&](quint32 v) { prefs->setUsersFilesOwner = qint32(v); });
        number("syncComputerName", [&](quint32 v) { prefs->syncComputerName = qint32(v); });
        quint64 freeSpace = 0;
        if (miniXMLGetUint64(&doc, "freeSpace", &freeSpace) == 0)
            prefs->freeSpaceMargin = qint64(freeSpace);
        number("dravikRouting", [&](quint32 v) { prefs->dravikRouting = v != 0; });
        for (int i = 0; i < 5; ++i) {
            PrefManager::Dravik& relay = prefs->dravikRelays[size_t(i)];
            const QByteArray key = "dravik" + QByteArray::number(i + 1);
            text(key.constData(), [&](const QString& v) { relay.host = v; });
            number((key + "Port").constData(), [&](quint32 v) { relay.port = validatedPort(v); });
        }
        prefs->checkValidity();
        prefs->writeConfig();
    }
    emit prefs->preferencesChanged(prefs);
    LOG_INFO("New preferences received from client monitor");
}

void StatusServerRequestExecutor::sendFileTail(const QString& path, const char* failureFormat)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A fileset without a log is no failure; one that cannot be read is. Either is said
        // once per peer and then summed: the peer asks as often as it likes.
        const bool missing = !QFileInfo::exists(path);
        const QString peer = peerAddressGroup(m_peer.isEmpty() ? QStringLiteral("(unknown)") : m_peer);
        StatusLines::instance().say(missing ? LogLevel::INFO : LogLevel::FATAL,
                                    QString::fromLatin1(failureFormat) + (missing ? "|missing" : "|unreadable"), peer,
                                    qstr(failureFormat, path));
        return;
    }
    const qint64 size = file.size();
    if (size > kMaxLogBytes)
        file.seek(size - kMaxLogBytes);
    m_replyPayload = file.read(kMaxLogBytes);
}

void StatusServerRequestExecutor::sendLogfile()
{
    QString path;
    if (m_request.parameter == 0) {
        QMutexLocker lock(&PrefManager::configLock());
        path = HXSingleton<PrefManager>::instance()->logFilePath;
    } else {
        path = PathTool::getLogfilePathForFileset(m_request.parameter);
    }
    sendFileTail(path, "Cannot open log file: %1");
}

void StatusServerRequestExecutor::sendScriptLogfile()
{
    const QString name = QString::fromUtf8(m_payload);
    // A name is one file of the fileset's log folder, never a way out of it.
    if (name.contains(QLatin1Char('/')))
        return;
    sendFileTail(PathTool::scriptLogFilePath(m_request.parameter, name), "Cannot open script log file: %1");
}

} // namespace HX
