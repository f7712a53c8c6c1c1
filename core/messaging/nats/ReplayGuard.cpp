#include "core/messaging/nats/ReplayGuard.h"

#include "core/foundation/FileSystem.h"
#include "core/foundation/Logger.h"
#include "core/foundation/SafeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace msg::nats {

namespace {

constexpr int kRecordSize = 2 * ReplayGuard::kIvSize;
// Files of earlier keys kept beside the current one, for a key that comes back.
constexpr int kKeptKeys = 4;
constexpr std::size_t kMaxPendingReplies = 1024;
const QString kSuffix = QStringLiteral(".seen");

std::string ivBytes(const QByteArray& iv)
{
    return std::string(iv.constData(), std::size_t(std::min<qsizetype>(iv.size(), ReplayGuard::kIvSize)));
}

} // namespace

ReplayGuard::ReplayGuard(int capacity)
    : m_capacity(std::max(1, capacity))
{
}

ReplayGuard::~ReplayGuard()
{
    std::lock_guard lock(m_lock);
    closeLocked();
}

void ReplayGuard::setFolder(const QString& folder)
{
    std::lock_guard lock(m_lock);
    closeLocked();
    m_folder = folder;
    if (!m_folder.isEmpty() && !HX::FileSystem::makeFolderPath(m_folder, 0700))
        LOG_FATAL("[ReplayGuard] cannot make the folder %1 of the seen requests", m_folder);
    m_order.clear();
    m_seen.clear();
    loadLocked();
}

void ReplayGuard::setCapacity(int capacity)
{
    std::lock_guard lock(m_lock);
    m_capacity = std::max(1, capacity);
    while (m_order.size() > std::size_t(m_capacity)) {
        m_seen.erase(m_order.front().requestIV);
        m_seen.erase(m_order.front().replyIV);
        m_order.pop_front();
    }
}

void ReplayGuard::setKey(const QByteArray& key)
{
    const QString id = QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayLiteral("hxcld seen requests\n") + key, QCryptographicHash::Sha256)
            .toHex()
            .left(32));
    std::lock_guard lock(m_lock);
    if (id == m_keyId)
        return;
    closeLocked();
    m_keyId = id;
    m_order.clear();
    m_seen.clear();
    m_pending.clear();
    m_pendingOrder.clear();
    loadLocked();
    pruneOtherKeysLocked();
}

QString ReplayGuard::filePath() const
{
    if (m_folder.isEmpty() || m_keyId.isEmpty())
        return QString();
    return m_folder + QLatin1Char('/') + m_keyId + kSuffix;
}

std::size_t ReplayGuard::size() const
{
    std::lock_guard lock(m_lock);
    return m_seen.size();
}

void ReplayGuard::closeLocked()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_fileRecords = 0;
}

void ReplayGuard::loadLocked()
{
    const QString path = filePath();
    if (path.isEmpty())
        return;
    // Never through a link: the daemon writes here as root.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        LOG_FATAL("[ReplayGuard] cannot open %1: %2", path, QString::fromLocal8Bit(std::strerror(errno)));
        closeLocked();
        return;
    }
    ::fchmod(m_fd, 0600);
    QByteArray data;
    data.resize(qsizetype(st.st_size));
    qsizetype got = 0;
    while (got < data.size()) {
        const ssize_t n = ::pread(m_fd, data.data() + got, std::size_t(data.size() - got), off_t(got));
        if (n <= 0)
            break;
        got += n;
    }
    data.truncate(got);
    const qsizetype whole = got - got % kRecordSize;
    if (whole != got) {
        // A record torn by a crash: its request never ran.
        LOG_WARN("[ReplayGuard] %1 ends in a partial record, ignored", path);
        if (::ftruncate(m_fd, off_t(whole)) != 0)
            LOG_WARN("[ReplayGuard] cannot cut %1: %2", path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    m_fileRecords = std::size_t(whole / kRecordSize);
    const qsizetype first = std::max<qsizetype>(0, whole / kRecordSize - m_capacity);
    for (qsizetype i = first; i < whole / kRecordSize; ++i) {
        const char* at = data.constData() + i * kRecordSize;
        rememberLocked(Record{std::string(at, kIvSize), std::string(at + kIvSize, kIvSize)});
    }
}

void ReplayGuard::pruneOtherKeysLocked()
{
    if (m_folder.isEmpty())
        return;
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files | QDir::NoSymLinks, QDir::Time);
    int kept = 0;
    for (const QFileInfo& file : files) {
        if (file.completeBaseName() == m_keyId)
            continue;
        if (++kept >= kKeptKeys)
            QFile::remove(file.absoluteFilePath());
    }
}

void ReplayGuard::rememberLocked(Record record)
{
    m_seen.insert(record.requestIV);
    m_seen.insert(record.replyIV);
    m_order.push_back(std::move(record));
    while (m_order.size() > std::size_t(m_capacity)) {
        m_seen.erase(m_order.front().requestIV);
        m_seen.erase(m_order.front().replyIV);
        m_order.pop_front();
    }
}

bool ReplayGuard::appendLocked(const Record& record, QString* why)
{
    if (m_folder.isEmpty())
        return true;
    if (m_fd < 0) {
        *why = QStringLiteral("the seen requests cannot be kept");
        return false;
    }
    const std::string bytes = record.requestIV + record.replyIV;
    if (::write(m_fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::fdatasync(m_fd) != 0) {
        *why = QStringLiteral("the seen requests cannot be kept: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ++m_fileRecords;
    return true;
}

void ReplayGuard::compactLocked()
{
    if (m_fd < 0 || m_fileRecords < 2 * std::size_t(m_capacity))
        return;
    QByteArray data;
    data.reserve(qsizetype(m_order.size()) * kRecordSize);
    for (const Record& record : m_order) {
        data.append(record.requestIV.data(), kIvSize);
        data.append(record.replyIV.data(), kIvSize);
    }
    const QString path = filePath();
    QString error;
    if (!HX::SafeFile::write(path, data, 0600, &error)) {
        LOG_WARN("[ReplayGuard] cannot rewrite %1: %2", path, error);
        return;
    }
    // The log continues in the new file.
    closeLocked();
    m_order.clear();
    m_seen.clear();
    loadLocked();
}

bool ReplayGuard::claim(const QByteArray& requestIV, const QByteArray& replyIV, QString* why)
{
    QString ignored;
    if (!why)
        why = &ignored;
    if (requestIV.size() < kIvSize || replyIV.size() < kIvSize) {
        *why = QStringLiteral("an IV is shorter than %1 bytes").arg(kIvSize);
        return false;
    }
    Record record{ivBytes(requestIV), ivBytes(replyIV)};
    std::lock_guard lock(m_lock);
    if (record.requestIV == record.replyIV || m_seen.count(record.requestIV) || m_seen.count(record.replyIV)) {
        *why = QStringLiteral("an IV of this request was already used");
        return false;
    }
    if (!appendLocked(record, why))
        return false;
    if (m_pending.insert(record.replyIV).second)
        m_pendingOrder.push_back(record.replyIV);
    while (m_pendingOrder.size() > kMaxPendingReplies) {
        m_pending.erase(m_pendingOrder.front());
        m_pendingOrder.pop_front();
    }
    rememberLocked(std::move(record));
    compactLocked();
    return true;
}

bool ReplayGuard::takeReplyIV(const QByteArray& replyIV)
{
    if (replyIV.size() < kIvSize)
        return false;
    std::lock_guard lock(m_lock);
    // The order list keeps its entry until it drops out; an entry gone from the set is skipped.
    return m_pending.erase(ivBytes(replyIV)) == 1;
}

} // namespace msg::nats
