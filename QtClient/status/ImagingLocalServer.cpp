#include "QtClient/status/ImagingLocalServer.h"

#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "core/foundation/TreeRemoval.h"
#include "core/foundation/Utilities.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QMutexLocker>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
    return (runtime.isEmpty() ? systemPath(QStringLiteral("/tmp")) : runtime) + QStringLiteral("/hxcld.sock");
}

namespace {

// The private folder and what was moved into it. Another account may still hold a folder of
// that tree open and change it while it goes: the removal goes by descriptor and follows no
// link. What cannot be removed stays there, where only root reaches it.
void removePrivateFolder(const QByteArray& folder)
{
    QString why;
    if (!removeTreeNoFollow(QFile::decodeName(folder), &why))
        LOG_WARN("[ImagingLocalServer] Left %1 in place: %2", QFile::decodeName(folder), why);
}

// A listening socket at path, whatever another account put there first. The socket is made,
// given its mode and group in a new folder only this process may enter, then renamed over the
// path: a rename replaces a file, socket or link itself and never follows a link. A folder at
// the path is first moved into that private folder, where no one else can reach it any more,
// and removed there by descriptor. -1 with errno set when it cannot be done.
int bindReplacing(const QString& path, bool restrict, std::optional<unsigned> group, QString& problem)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray privateFolder = QFile::encodeName(QFileInfo(path).absolutePath()) + "/.hxcld.sock.XXXXXX";
    if (::mkdtemp(privateFolder.data()) == nullptr) {
        problem = QStringLiteral("cannot make a private folder beside it");
        return -1;
    }
    const QByteArray made = privateFolder + "/s";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    int fd = -1;
    auto fail = [&](const QString& what) {
        problem = what;
        const int saved = errno;
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        removePrivateFolder(privateFolder);
        errno = saved;
        return -1;
    };
    if (std::size_t(target.size()) >= sizeof(address.sun_path) || std::size_t(made.size()) >= sizeof(address.sun_path))
        return fail(QStringLiteral("the path is too long for a socket"));
    std::memcpy(address.sun_path, made.constData(), std::size_t(made.size()) + 1);
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return fail(QStringLiteral("cannot bind a socket"));
    // The group alone may connect.
    if (restrict && ::chmod(made.constData(), 0070) != 0)
        return fail(QStringLiteral("cannot set the socket's mode"));
    if (group && ::lchown(made.constData(), uid_t(-1), gid_t(*group)) != 0)
        LOG_FATAL("[ImagingLocalServer] Failed to set group on socket: %1", Utilities::getCurrentErrorString());
    if (::rename(made.constData(), target.constData()) != 0) {
        if (errno != EISDIR && errno != ENOTEMPTY && errno != EEXIST)
            return fail(QStringLiteral("cannot put the socket in place"));
        LOG_WARN("[ImagingLocalServer] A folder was in the socket's place at %1: removing it", path);
        if (::rename(target.constData(), (privateFolder + "/in-the-way").constData()) != 0
            || ::rename(made.constData(), target.constData()) != 0)
            return fail(QStringLiteral("cannot move what is in the socket's place"));
    }
    removePrivateFolder(privateFolder);
    if (::listen(fd, SOMAXCONN) != 0)
        return fail(QStringLiteral("cannot listen"));
    return fd;
}

} // namespace

ImagingLocalServer::ImagingLocalServer(QObject* parent)
    : QObject(parent)
    , m_localServer(new QLocalServer(this))
    , m_httpServer(new LocalHttpServer(this))
{
    const QString path = socketPath();
    const bool testing = isUnitTesting();
    std::optional<unsigned> group;
    if (!testing) {
        QString name = qEnvironmentVariable("HXCLD_LOCAL_SERVER_GROUP");
        if (name.isEmpty())
            name = QStringLiteral("www-data");
        group = Utilities::unixGroupId(name);
        if (!group)
            LOG_FATAL("[ImagingLocalServer] No such group: %1", name);
    }
    QString problem;
    const int fd = bindReplacing(path, !testing, group, problem);
    if (fd < 0 || !m_localServer->listen(qintptr(fd))) {
        LOG_FATAL("[ImagingLocalServer] Failed to listen on %1: %2", path,
                  fd < 0 ? problem + QStringLiteral(" (") + Utilities::getCurrentErrorString() + QLatin1Char(')')
                         : m_localServer->errorString());
        if (fd >= 0)
            ::close(fd);
        return;
    }
    struct stat placed {};
    if (::lstat(QFile::encodeName(path).constData(), &placed) == 0) {
        m_socketPath = path;
        m_socketDevice = placed.st_dev;
        m_socketInode = placed.st_ino;
    }
    m_httpServer->route("GET", "/", [](const LocalHttpRequest&) { return getRoot(); });
    m_httpServer->route("GET", "/configuration", [](const LocalHttpRequest&) { return getConfiguration(); });
    m_httpServer->route("PATCH", "/configuration", patchConfiguration);
    m_httpServer->bind(m_localServer);
    LOG_INFO("[ImagingLocalServer] Listening on %1", path);
}

ImagingLocalServer::~ImagingLocalServer()
{
    m_localServer->close();
    struct stat now {};
    if (!m_socketPath.isEmpty() && ::lstat(QFile::encodeName(m_socketPath).constData(), &now) == 0
        && S_ISSOCK(now.st_mode) && now.st_dev == m_socketDevice && now.st_ino == m_socketInode)
        ::unlink(QFile::encodeName(m_socketPath).constData());
}

bool ImagingLocalServer::isListening() const
{
    return m_localServer->isListening();
}

} // namespace HX
