#include "core/foundation/Utilities.h"

#include "core/foundation/FileSystem.h"
#include "core/foundation/Logger.h"
#include "core/foundation/SystemRoot.h"
#include "core/platform/AccountDatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>

#include <unistd.h>

namespace HX {

std::mutex s_systemDbMutex;

namespace {

// strerror_r comes in two flavours: XSI returns a status and fills the buffer, GNU returns the
// text (which may live outside the buffer).
[[maybe_unused]] QString errorText(int status, const char* buffer, int error)
{
    return status == 0 ? QString::fromLocal8Bit(buffer) : qstr("Unknown error %1", error);
}
[[maybe_unused]] QString errorText(const char* text, const char*, int error)
{
    return text != nullptr ? QString::fromLocal8Bit(text) : qstr("Unknown error %1", error);
}

constexpr unsigned fourCC(const char (&code)[5])
{
    return (unsigned(uint8_t(code[0])) << 24) | (unsigned(uint8_t(code[1])) << 16)
        | (unsigned(uint8_t(code[2])) << 8) | unsigned(uint8_t(code[3]));
}

} // namespace

QString Utilities::sha1(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

QString Utilities::getCurrentErrorString()
{
    const int error = errno;
    char buffer[256] = {};
    return errorText(strerror_r(error, buffer, sizeof buffer), buffer, error);
}

bool Utilities::isUnixRoot()
{
    return ::geteuid() == 0 || ::getuid() == 0;
}

std::vector<std::pair<QString, unsigned>> Utilities::getUserGroups()
{
    std::vector<std::pair<QString, unsigned>> groups;
    for (const GroupAccount& group : accountDatabase().groups())
        groups.emplace_back(group.name, group.gid);
    return groups;
}

std::vector<std::tuple<QString, unsigned, QString>> Utilities::getUsers()
{
    std::vector<std::tuple<QString, unsigned, QString>> users;
    for (const UserAccount& user : accountDatabase().users())
        users.emplace_back(user.name, user.uid, user.comment);
    return users;
}

std::vector<std::pair<QByteArray, QByteArray>> Utilities::getLoginsAndTty()
{
    std::vector<std::pair<QByteArray, QByteArray>> logins;
    for (const LoginRecord& login : accountDatabase().logins())
        logins.emplace_back(login.user, login.line);
    return logins;
}

std::pair<QString, unsigned> Utilities::getUser(unsigned uid)
{
    const std::optional<UserAccount> found = accountDatabase().userById(uid);
    if (!found)
        return {QString(), 0};
    return {found->name, found->uid};
}

std::pair<QString, unsigned> Utilities::getUserGroup(unsigned gid)
{
    const std::optional<GroupAccount> found = accountDatabase().groupById(gid);
    if (!found)
        return {QString(), 0};
    return {found->name, found->gid};
}

unsigned Utilities::unixUserId(const QString& name)
{
    const std::optional<UserAccount> found = accountDatabase().userByName(name);
    return found ? found->uid : kNoUserId;
}

std::optional<unsigned> Utilities::unixGroupId(const QString& name)
{
    const std::optional<GroupAccount> found = accountDatabase().groupByName(name);
    if (!found)
        return std::nullopt;
    return found->gid;
}

QDateTime Utilities::dateTimeFromString(const QString& text, Qt::DateFormat format)
{
    return QDateTime::fromString(text.trimmed(), format);
}

std::unique_ptr<QSettings> Utilities::localSettings(QSettings::Scope scope, const QString& organization,
                                                    const QString& application)
{
    const QString org = organization.isEmpty() ? QCoreApplication::organizationName() : organization;
    const QString app = application.isEmpty() ? QCoreApplication::applicationName() : application;
    // The system-wide store is a fixed path of the system ("/etc/xdg" on Linux), so it resolves
    // below the system root like every other one and never through the environment.
    if (scope == QSettings::SystemScope)
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, systemPath(QStringLiteral("/etc/xdg")));
    return std::make_unique<QSettings>(QSettings::NativeFormat, scope, org, app);
}

void Utilities::syncSettings(QSettings& settings, QFileDevice::Permissions fileMode)
{
    // Qt would make the folders writable by all under a mask of 0.
    const QString folder = QFileInfo(settings.fileName()).absolutePath();
    if (!QFileInfo::exists(folder))
        FileSystem::makeFolderPath(folder, 0755);
    settings.sync();
    if (QFileInfo::exists(settings.fileName()))
        QFile::setPermissions(settings.fileName(), fileMode);
}

QString Utilities::getRequestRawText(unsigned code)
{
    switch (code) {
    case 'D':
        return QStringLiteral("kREQUEST_DATA_FORK");
    case 'F':
        return QStringLiteral("kREQUEST_FILESET_CONTAINER");
    case 'I':
        return QStringLiteral("kREQUEST_IMAGING_MANIFEST");
    case 'M':
        return QStringLiteral("kREQUEST_USER_MANIFEST");
    case 'R':
        return QStringLiteral("kREQUEST_RESOURCE_FORK");
    case 'S':
        return QStringLiteral("kREQUEST_FILTER_MANIFEST");
    case fourCC("F2BL"):
        return QStringLiteral("DR_SERVER_LOGON_2");
    case fourCC("FBHB"):
        return QStringLiteral("DR_SESSION_HEARTBEAT");
    case fourCC("FBSI"):
        return QStringLiteral("DR_SESSION_INIT");
    case fourCC("FKCL"):
        return QStringLiteral("DR_GET_KIOSK_CATEGORY_LIST");
    case fourCC("FSil"):
        return QStringLiteral("DR_GET_KIOSK_FILESET_INFO_LIST");
    case fourCC("FSpt"):
        return QStringLiteral("DR_REQUEST_GET_FS_PROPERTIES_LIST");
    case fourCC("FSsi"):
        return QStringLiteral("DR_SERVER_SEND_IDENTITY");
    case fourCC("HXBg"):
        return QStringLiteral("DR_DRAVIK_GET_STATUS");
    case fourCC("HXGP"):
        return QStringLiteral("DR_DRAVIK_GET_PREFS");
    case fourCC("HXIL"):
        return QStringLiteral("DR_SERVER_IMAGING_LOGON");
    case fourCC("HXbp"):
        return QStringLiteral("DR_SERVER_DRAVIK_PREFS");
    case fourCC("HXgr"):
        return QStringLiteral("DR_SERVER_GET_RESTRICTIONS");
    case fourCC("HXss"):
        return QStringLiteral("DR_SERVER_SEND_STATUS");
    case fourCC("HXtk"):
        return QStringLiteral("DR_SERVER_SEND_TICKLE");
    case fourCC("HXwP"):
        return QStringLiteral("DR_DRAVIK_WRITE_PREFS");
    case fourCC("Fsul"):
        return QStringLiteral("DR_SERVER_SEND_SOFTWARE_UPDATE_LIST");
    case fourCC("dLAF"):
        return QStringLiteral("DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES");
    case fourCC("dlFI"):
        return QStringLiteral("DR_REQUEST_DOWNLOAD_FILE_2");
    case fourCC("dlFi"):
        return QStringLiteral("DR_REQUEST_DOWNLOAD_FILE");
    case fourCC("fsV2"):
        return QStringLiteral("DR_SERVER_SEND_FULL_STATUS_2");
    case fourCC("gFIN"):
        return QStringLiteral("DR_REQUEST_FILE_INFO_2");
    case fourCC("gFIn"):
        return QStringLiteral("DR_REQUEST_FILE_INFO");
    case fourCC("ssV2"):
        return QStringLiteral("DR_SERVER_SEND_FS_STATUS");
    default:
        return QString();
    }
}

QString Utilities::getRequestText(unsigned code)
{
    QString text = getRequestRawText(code);
    if (text.isEmpty()) {
        text = qstr("request type %1 not defined. If DB access needed by a new request, then put in needsDB()",
                    code);
        LOG_INFO("%1", text);
    }
    return text;
}

void Utilities::msleep(std::chrono::milliseconds duration)
{
    if (duration.count() <= 0)
        return;
    constexpr auto kMaxNs = std::numeric_limits<std::chrono::nanoseconds::rep>::max();
    constexpr auto kMaxMs = kMaxNs / 1000000;
    const std::chrono::nanoseconds wait = duration.count() > kMaxMs
        ? std::chrono::nanoseconds(kMaxNs)
        : std::chrono::duration_cast<std::chrono::nanoseconds>(duration);
    std::this_thread::sleep_for(wait);
}

} // namespace HX

QDir translationDir()
{
    QDir dir(QCoreApplication::applicationDirPath());
    for (int i = 0; i < 3; ++i)
        dir.cdUp();
    return QDir(dir.filePath(QStringLiteral("translations")));
}

QList<QString> getDNS()
{
    QList<QString> servers;
    QFile file(HX::systemPath(QStringLiteral("/etc/resolv.conf")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return servers;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.startsWith(QLatin1String("nameserver")))
            continue;
        const QList<QString> parts = line.split(QLatin1Char(' '));
        if (parts.size() < 2)
            continue;
        const QString& address = parts.at(1);
        QHostAddress host;
        if (!host.setAddress(address))
            continue;
        const QString entry = host.protocol() == QAbstractSocket::IPv6Protocol
            ? QLatin1Char('[') + address + QLatin1Char(']')
            : address;
        // Compared in the stored form, so a repeated IPv6 server is dropped as well.
        if (!servers.contains(entry))
            servers.append(entry);
    }
    return servers;
}
