#include "QtClient/status/ImagingLocalServer.h"

#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/Utilities.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QMutexLocker>
#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

namespace HX {

namespace {

LocalHttpResponse jsonResponse(const QJsonObject& object)
{
    return LocalHttpResponse{200, "application/json", QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

} // namespace

LocalHttpResponse getRoot()
{
    return LocalHttpResponse{200, "text/plain", "OK\n"};
}

LocalHttpResponse getConfiguration()
{
    QString server;
    {
        QMutexLocker lock(&PrefManager::configLock());
        server = HXSingleton<PrefManager>::instance()->server.value;
    }
    return jsonResponse(QJsonObject{{QStringLiteral("server"), server}});
}

LocalHttpResponse patchConfiguration(const LocalHttpRequest& request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return LocalHttpResponse{400, {}, {}};
    const QJsonObject object = document.object();
    if (!object.contains(QStringLiteral("server")))
        return LocalHttpResponse{400, {}, {}};
    const QString server = object.value(QStringLiteral("server")).toString();
    // Anchored over the whole text: "$" alone would also let a final newline through.
    static const QRegularExpression allowed(QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9.\\-]+")));
    if (!allowed.match(server).hasMatch())
        return LocalHttpResponse{400, {}, {}};
    bool written;
    {
        PrefManager* prefs = HXSingleton<PrefManager>::instance();
        QMutexLocker lock(&PrefManager::configLock());
        prefs->setServer(server);
        written = prefs->writeConfig();
    }
    if (!written && !isUnitTesting())
        return LocalHttpResponse{500, {}, {}};
    return jsonResponse(QJsonObject{{QStringLiteral("server"), server}});
}

QString ImagingLocalServer::socketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return (runtime.isEmpty() ? QStringLiteral("/tmp") : runtime) + QStringLiteral("/hxcld.sock");
}

ImagingLocalServer::ImagingLocalServer(QObject* parent)
    : QObject(parent)
    , m_localServer(new QLocalServer(this))
    , m_httpServer(new LocalHttpServer(this))
{
    const QString path = socketPath();
    QLocalServer::removeServer(path);
    const bool testing = isUnitTesting();
    if (!testing)
        m_localServer->setSocketOptions(QLocalServer::GroupAccessOption);
    if (!m_localServer->listen(path)) {
        LOG_FATAL("[ImagingLocalServer] Failed to listen on %1: %2", path, m_localServer->errorString());
        return;
    }
    if (!testing) {
        QString group = qEnvironmentVariable("HXCLD_LOCAL_SERVER_GROUP");
        if (group.isEmpty())
            group = QStringLiteral("www-data");
        if (const std::optional<unsigned> gid = Utilities::unixGroupId(group)) {
            if (::lchown(QFile::encodeName(path).constData(), uid_t(-1), gid_t(*gid)) != 0)
                LOG_FATAL("[ImagingLocalServer] Failed to set group on socket: %1", Utilities::getCurrentErrorString());
        } else {
            LOG_FATAL("[ImagingLocalServer] No such group: %1", group);
        }
    }
    m_httpServer->route("GET", "/", [](const LocalHttpRequest&) { return getRoot(); });
    m_httpServer->route("GET", "/configuration", [](const LocalHttpRequest&) { return getConfiguration(); });
    m_httpServer->route("PATCH", "/configuration", patchConfiguration);
    m_httpServer->bind(m_localServer);
    LOG_INFO("[ImagingLocalServer] Listening on %1", path);
}

ImagingLocalServer::~ImagingLocalServer() = default;

bool ImagingLocalServer::isListening() const
{
    return m_localServer->isListening();
}

} // namespace HX
