#include "core/messaging/nats/ReplayGuard.h"

#include "core/foundation/FileSystem.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace msg::nats {

namespace {

constexpr int kLegacyRecordSize = 2 * ReplayGuard::kIvSize;
// Files of earlier keys kept beside the current one, for a key that comes back.
constexpr int kKeptKeys = 4;
constexpr char kMagic[ReplayGuard::kHeaderSize + 1] = "HXSEEN2\n";
const QString kSuffix = QStringLiteral(".seen");
const QString kKeptSuffix = QStringLiteral(".kept");
// The count in the side file: fixed width, so that it is rewritten in place.
constexpr int kKeptWidth = 20;

QString errnoText(int error = errno) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray name8(const QString& name) { return QFile::encodeName(name); }

quint32 recordCrc(const char* ivs)
{
    return quint32(crc32_z(0, reinterpret_cast<const Bytef*>(ivs), std::size_t(2 * ReplayGuard::kIvSize)));
}

std::string recordBytes(const std::string& requestIV, const std::string& replyIV)
{
    std::string bytes = requestIV + replyIV;
    char crc[4];
    qToBigEndian(recordCrc(bytes.data()), crc);
    bytes.append(crc, 4);
    return bytes;
}

// At `offset`: the files are opened without O_APPEND, so that a compaction can write over
// their front.
bool writeAll(int fd, const char* data, std::size_t size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= std::size_t(n);
        offset += n;
    }
    return true;
}

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Conditions that pass by themselves (room, descriptors, memory); anything else needs someone.
bool passesByItself(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EMFILE || error == ENFILE || error == ENOMEM
        || error == EAGAIN || error == EINTR || error == 0;
}

QByteArray readRange(int fd, qint64 offset, qint64 length)
{
    QByteArray data;
    data.resize(qsizetype(length));
    qsizetype got = 0;
    while (got < data.size()) {
        const ssize_t n = ::pread(fd, data.data() + got, std::size_t(data.size() - got), off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    data.truncate(got);
    return data;
}

} // namespace

void ReplayGuard::WaitingReplies::release(const TicketPtr& ticket)
{
    std::lock_guard guard(lock);
    const auto it = byReplyIV.find(ticket->replyIV);
    if (it != byReplyIV.end() && it->second == ticket)
        byReplyIV.erase(it);
}

ReplayGuard::ReplayGuard(int capacity)
    : m_capacity(std::max(1, capacity))
    , m_sync(&::fdatasync)
{
}

void ReplayGuard::setSyncFunction(SyncFunction sync)
{
    std::lock_guard guard(m_syncLock);
    m_sync = sync ? sync : &::fdatasync;
}

qint64 ReplayGuard::fileBound() const
{
    std::lock_guard lock(m_lock);
    return kHeaderSize + 2 * qint64(m_capacity) * kRecordSize;
}

ReplayGuard::~ReplayGuard()
{
    std::lock_guard sync(m_syncLock);
    std::lock_guard lock(m_lock);
    closeLocked();
    if (m_dirFd >= 0)
        ::close(m_dirFd);
}

void ReplayGuard::setFolder(const QString& folder)
{
    std::lock_guard sync(m_syncLock);
    std::lock_guard lock(m_lock);
    closeLocked();
    failQueuedLocked(QStringLiteral("the folder of the seen requests changed"));
    if (m_dirFd >= 0)
        ::close(m_dirFd);
    m_dirFd = -1;
    m_folder = folder;
    m_order.clear();
    m_seen.clear();
    openFolderLocked();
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
    std::lock_guard sync(m_syncLock);
    std::lock_guard lock(m_lock);
    if (id == m_keyId)
        return;
    closeLocked();
    // Their replies would be encrypted with the new key: not answerable any more.
    failQueuedLocked(QStringLiteral("the key changed before the request was recorded"));
    m_keyId = id;
    m_order.clear();
    m_seen.clear();
    {
        // Their replies would be encrypted with the new key, which the server does not expect
        // for them: refused, and said so, when they come to be answered.
        std::lock_guard guard(m_waiting->lock);
        for (const auto& [replyIV, ticket] : m_waiting->byReplyIV) {
            if (ticket->state == Ticket::Failed)
                continue;
            ticket->failure = QStringLiteral("the key changed before the command was answered");
            ticket->state = Ticket::Failed;
        }
    }
    loadLocked();
    pruneOtherKeysLocked();
}

QString ReplayGuard::fileNameLocked() const { return m_keyId.isEmpty() ? QString() : m_keyId + kSuffix; }

QString ReplayGuard::filePath() const
{
    std::lock_guard lock(m_lock);
    if (m_folder.isEmpty() || m_keyId.isEmpty())
        return QString();
    return m_folder + QLatin1Char('/') + fileNameLocked();
}

std::size_t ReplayGuard::size() const
{
    std::lock_guard lock(m_lock);
    return m_seen.size();
}

std::size_t ReplayGuard::waitingCount() const
{
    std::lock_guard guard(m_waiting->lock);
    return m_waiting->byReplyIV.size();
}

void ReplayGuard::closeLocked()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_keptFd >= 0)
        ::close(m_keptFd);
    m_fd = -1;
    m_keptFd = -1;
    m_fileBytes = 0;
    m_fileRecords = 0;
}

void ReplayGuard::failQueuedLocked(const QString& why)
{
    for (const TicketPtr& ticket : m_queued) {
        ticket->failure = why;
        ticket->state = Ticket::Failed;
    }
    m_queued.clear();
    m_queuedBytes.clear();
}

QString ReplayGuard::moveAsideLocked(const QString& name)
{
    const QString aside = QStringLiteral("%1.aside-%2").arg(name).arg(currentTimeMs());
    // Relative to the folder's descriptor (or its parent for the folder itself): never through
    // a link, and the thing moved is the one looked at.
    if (m_dirFd >= 0) {
        if (::renameat(m_dirFd, name8(name).constData(), m_dirFd, name8(aside).constData()) != 0)
            return QString();
        return aside;
    }
    if (::rename(name8(name).constData(), name8(aside).constData()) != 0)
        return QString();
    return aside;
}

void ReplayGuard::openFolderLocked()
{
    if (m_folder.isEmpty())
        return;
    struct stat st { };
    if (::lstat(name8(m_folder).constData(), &st) == 0 && (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())) {
        // A link would send the records (and their pruning) elsewhere; another account's folder
        // could be emptied by that account. Neither is used.
        const QString aside = moveAsideLocked(m_folder);
        if (aside.isEmpty()) {
            const int error = errno;
            setFailingLocked(true, QStringLiteral("it is no folder of this account and cannot be moved aside: %1")
                                       .arg(errnoText(error)),
                             error);
            return;
        } else
            LOG_WARN("[ReplayGuard] %1 is no folder of this account (a link, a file or another account's): moved aside "
                     "to %2",
                     m_folder, aside);
    }
    if (!HX::FileSystem::makeFolderPath(m_folder, 0700)) {
        const int error = errno;
        setFailingLocked(true, QStringLiteral("cannot make the folder: %1").arg(errnoText(error)), error);
        return;
    }
    m_dirFd = ::open(name8(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_dirFd < 0 || ::fstat(m_dirFd, &st) != 0 || st.st_uid != ::geteuid()) {
        const int error = m_dirFd < 0 ? errno : EPERM;
        setFailingLocked(true, QStringLiteral("cannot open the folder: %1").arg(errnoText(error)), error);
        if (m_dirFd >= 0)
            ::close(m_dirFd);
        m_dirFd = -1;
        return;
    }
    ::fchmod(m_dirFd, 0700);
}

qint64 ReplayGuard::readKeptCountLocked() const
{
    const int fd = ::openat(m_dirFd, name8(m_keyId + kKeptSuffix).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const QByteArray text = readRange(fd, 0, kKeptWidth).trimmed();
    ::close(fd);
    bool ok = false;
    const qint64 count = text.toLongLong(&ok);
    return ok && count >= 0 ? count : -1;
}

void ReplayGuard::writeKeptCountLocked()
{
    if (m_dirFd < 0 || m_keyId.isEmpty())
        return;
    if (m_keptFd < 0) {
        const QByteArray name = name8(m_keyId + kKeptSuffix);
        struct stat st { };
        if (::fstatat(m_dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
            ::unlinkat(m_dirFd, name.constData(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0);
        m_keptFd = ::openat(m_dirFd, name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_keptFd < 0)
            return;
    }
    // Not synced: it only serves to notice at the next start what went missing meanwhile.
    const QByteArray text = QByteArray::number(qulonglong(m_fileRecords)).leftJustified(kKeptWidth - 1, ' ') + '\n';
    if (::pwrite(m_keptFd, text.constData(), std::size_t(text.size()), 0) != ssize_t(text.size()))
        LOG_DEBUG("[ReplayGuard] cannot write the count of the seen requests: %1", errnoText());
}

void ReplayGuard::loadLocked()
{
    if (m_dirFd < 0 || m_keyId.isEmpty())
        return;
    const QString name = fileNameLocked();
    const QByteArray name8bit = name8(name);
    const qint64 expected = readKeptCountLocked();
    struct stat st {};
    bool existed = ::fstatat(m_dirFd, name8bit.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (existed && (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1)) {
        const QString aside = moveAsideLocked(name);
        if (aside.isEmpty()) {
            const int error = errno;
            setFailingLocked(true, QStringLiteral("%1 is no plain file of this account and cannot be moved aside: %2")
                                       .arg(name, errnoText(error)),
                             error);
            return;
        }
        LOG_WARN("[ReplayGuard] %1/%2 is no plain file of this account: moved aside to %3", m_folder, name, aside);
        existed = false;
    }
    m_fd = ::openat(m_dirFd, name8bit.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = m_fd < 0 ? errno : EINVAL;
        closeLocked();
        setFailingLocked(true, QStringLiteral("cannot open %1: %2").arg(name, errnoText(error)), error);
        return;
    }
    ::fchmod(m_fd, 0600);

    const qint64 size = st.st_size;
    const QByteArray head = readRange(m_fd, 0, std::min<qint64>(size, kHeaderSize));
    const bool hasHeader = head == QByteArray(kMagic, kHeaderSize);
    // No header and no count: a file of the earlier form (or a new, empty one). Its last record
    // may be torn, as the earlier daemon left it after a crash or a short write.
    const bool legacy = !hasHeader && expected < 0 && size > 0;
    const int recordSize = legacy ? kLegacyRecordSize : kRecordSize;
    const qint64 base = legacy ? 0 : kHeaderSize;
    // At most what the guard keeps is read, whatever the file has grown to.
    const qint64 window = qint64(2 * m_capacity + 1) * recordSize;
    qint64 start = base;
    if (size - base > window)
        start = base + ((size - base - window + recordSize - 1) / recordSize) * recordSize;
    const QByteArray data = readRange(m_fd, start, std::max<qint64>(0, size - start));

    std::vector<Record> records;
    qint64 damagedBytes = 0;
    qint64 tornTail = 0;
    qint64 zeroed = 0; // records of the earlier form, which has no count to tell them by
    qint64 tornCopy = 0; // oldest records a compaction was writing over when it was cut short
    if (legacy) {
        qsizetype at = 0;
        for (; at + kLegacyRecordSize <= data.size(); at += kLegacyRecordSize) {
            Record record{std::string(data.constData() + at, kIvSize),
                          std::string(data.constData() + at + kIvSize, kIvSize)};
            if (record.requestIV == record.replyIV)
                ++zeroed;
            else
                records.push_back(std::move(record));
        }
        tornTail = data.size() - at;
    } else {
        // Resynchronises after a damaged stretch: the records after it are kept.
        qsizetype at = 0;
        qsizetype damagedFrom = -1;
        while (at < data.size()) {
            if (at + kRecordSize <= data.size()
                && qFromBigEndian<quint32>(data.constData() + at + 2 * kIvSize) == recordCrc(data.constData() + at)) {
                if (damagedFrom >= 0) {
                    const qint64 from = start + damagedFrom;
                    const qint64 length = at - damagedFrom;
                    if (tornByCompaction(from, length, size))
                        tornCopy += length / kRecordSize;
                    else
                        damagedBytes += length;
                }
                damagedFrom = -1;
                records.push_back(Record{std::string(data.constData() + at, kIvSize),
                                         std::string(data.constData() + at + kIvSize, kIvSize)});
                at += kRecordSize;
                continue;
            }
            if (damagedFrom < 0)
                damagedFrom = at;
            ++at;
        }
        if (damagedFrom >= 0) {
            if (data.size() - damagedFrom < kRecordSize)
                tornTail = data.size() - damagedFrom; // a write cut short: its request never ran
            else
                damagedBytes += data.size() - damagedFrom;
        }
    }
    // The records before the window are older than what the guard keeps: passed over, not lost.
    const qint64 found = qint64(records.size());
    const qint64 held = found + zeroed + tornCopy + (start - base) / recordSize;
    const qint64 lost = legacy ? zeroed : expected > held ? expected - held : 0;
    const bool headerDamaged = !legacy && size > 0 && !hasHeader;
    const std::size_t first = records.size() > std::size_t(m_capacity) ? records.size() - std::size_t(m_capacity) : 0;
    for (std::size_t i = first; i < records.size(); ++i) {
        // Tried again after a failed open: what was checked meanwhile is in memory already.
        if (m_seen.count(records[i].requestIV) && m_seen.count(records[i].replyIV))
            continue;
        rememberLocked(std::move(records[i]));
    }
    m_fileRecords = std::size_t(held);
    m_fileBytes = size;

    if (!existed && expected > 0)
        LOG_WARN("[ReplayGuard] the seen requests of key %1 are gone: %2 records lost, their commands would no longer "
                 "be refused",
                 m_keyId, expected);
    else if (lost > 0 || damagedBytes > 0 || headerDamaged)
        LOG_WARN("[ReplayGuard] the seen requests of key %1 were damaged: %2 of %3 records lost (%4 bytes unreadable), "
                 "%5 kept",
                 m_keyId, lost, std::max(expected, held), damagedBytes + (headerDamaged ? kHeaderSize : 0), found);
    else if (tornTail > 0)
        LOG_WARN("[ReplayGuard] %1/%2 ends in a partial record, ignored", m_folder, name);
    if (tornCopy > 0)
        LOG_DEBUG("[ReplayGuard] %1/%2: a compaction was cut short over %3 of its oldest records, finished at the "
                  "next one",
                  m_folder, name, tornCopy);

    // Without a sound header the file cannot take records of this form: rewritten, or not used.
    const bool unsound = legacy || headerDamaged || size == 0;
    if (unsound || damagedBytes > 0 || lost > 0 || (!existed && expected > 0)) {
        QString error;
        if (!rewriteLocked(&error)) {
            if (unsound) {
                const int failed = errno;
                closeLocked();
                setFailingLocked(true, QStringLiteral("cannot rewrite %1: %2").arg(name, error), failed);
                return;
            }
            LOG_WARN("[ReplayGuard] cannot rewrite %1/%2: %3", m_folder, name, error);
        }
    } else if (tornTail > 0) {
        if (::ftruncate(m_fd, off_t(size - tornTail)) != 0)
            LOG_WARN("[ReplayGuard] cannot cut %1/%2: %3", m_folder, name, errnoText());
        else
            m_fileBytes = size - tornTail;
    }
    // Grown past its bound (an earlier daemon, or a planted file): brought back in place, or
    // else the commits refuse until it can be.
    if (m_fileBytes > kHeaderSize + 2 * qint64(m_capacity) * kRecordSize) {
        QString error;
        if (!compactInPlace(m_capacity, &error)) {
            const int failed = errno;
            setFailingLocked(true, error, failed);
        }
    }
    writeKeptCountLocked();
}

bool ReplayGuard::tornByCompaction(qint64 offset, qint64 length, qint64 size) const
{
    // A compaction copies the newest records over the oldest ones at the front, the file at its
    // full size. Cut short (a kill, a crash), the copy leaves a record whose first part is the new
    // one and whose rest is the old one, split where a page or a sector ended. That record was being
    // dropped: not damage. Anything else is.
    const qint64 records = (size - kHeaderSize) / kRecordSize;
    if (size < kHeaderSize || (size - kHeaderSize) % kRecordSize != 0 || records < 2 * qint64(m_capacity))
        return false;
    const qint64 keep = std::min<qint64>(m_capacity, records / 2) * kRecordSize;
    if (length <= 0 || length % kRecordSize != 0 || (offset - kHeaderSize) % kRecordSize != 0 || offset < kHeaderSize
        || offset + length > kHeaderSize + keep)
        return false;
    constexpr qint64 kSector = 512;
    for (qint64 slot = offset; slot < offset + length; slot += kRecordSize) {
        const QByteArray torn = readRange(m_fd, slot, kRecordSize);
        const QByteArray copied = readRange(m_fd, size - keep + (slot - kHeaderSize), kRecordSize);
        if (torn.size() != kRecordSize || copied.size() != kRecordSize)
            return false;
        const qint64 split = (slot / kSector + 1) * kSector;
        if (split >= slot + kRecordSize)
            return false;
        const qsizetype head = qsizetype(split - slot);
        // In order (a kill) the new part comes first; a crash may have written the later sector first.
        if (torn.left(head) != copied.left(head) && torn.mid(head) != copied.mid(head))
            return false;
    }
    return true;
}

bool ReplayGuard::rewriteLocked(QString* error)
{
    if (m_dirFd < 0 || m_keyId.isEmpty()) {
        *error = QStringLiteral("no folder");
        return false;
    }
    std::string data(kMagic, kHeaderSize);
    data.reserve(std::size_t(kHeaderSize) + m_order.size() * std::size_t(kRecordSize));
    for (const Record& record : m_order)
        data += recordBytes(record.requestIV, record.replyIV);
    const QByteArray name = name8(fileNameLocked());
    const QByteArray temporary = name + ".new";
    ::unlinkat(m_dirFd, temporary.constData(), 0);
    const int fd = ::openat(m_dirFd, temporary.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = errnoText();
        return false;
    }
    if (!writeAll(fd, data.data(), data.size(), 0) || m_sync(fd) != 0
        || ::renameat(m_dirFd, temporary.constData(), m_dirFd, name.constData()) != 0) {
        const int saved = errno;
        *error = errnoText(saved);
        ::close(fd);
        ::unlinkat(m_dirFd, temporary.constData(), 0);
        errno = saved;
        return false;
    }
    ::fsync(m_dirFd);
    // The log continues in the new file.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_fileBytes = qint64(data.size());
    m_fileRecords = m_order.size();
    return true;
}

bool ReplayGuard::compactInPlace(int capacity, QString* error)
{
    // Called with the sync lock held. The newest records (at most `capacity`, and at most half
    // of the file, so that what is copied never overlaps where it goes) are copied over the
    // front and made durable before the rest is cut off: a crash in between leaves a file whose
    // newest records are still the right ones, followed by their older copies' originals.
    const qint64 records = (m_fileBytes - kHeaderSize) / kRecordSize;
    const qint64 keep = std::min<qint64>(capacity, records / 2) * kRecordSize;
    const QByteArray newest = readRange(m_fd, m_fileBytes - keep, keep);
    int failed = 0;
    if (newest.size() != keep)
        failed = EIO;
    else if (!writeAll(m_fd, newest.constData(), std::size_t(keep), kHeaderSize) || m_sync(m_fd) != 0)
        failed = errno;
    if (failed == 0) {
        // The count first: a crash before the cut then reads more than counted, never less.
        m_fileRecords = std::size_t(keep / kRecordSize);
        writeKeptCountLocked();
        if (m_keptFd >= 0)
            m_sync(m_keptFd);
        if (::ftruncate(m_fd, off_t(kHeaderSize + keep)) != 0) {
            failed = errno;
        } else {
            // Cut: the file ends here whatever its sync says. Should the cut not reach the disk,
            // a crash leaves the longer file, as one between the copy and the cut does; the next
            // write's sync carries the size with it.
            m_fileBytes = kHeaderSize + keep;
            if (m_sync(m_fd) != 0)
                failed = errno;
        }
    }
    if (failed == 0)
        return true;
    *error = QStringLiteral("%1 is full and cannot be compacted: %2").arg(fileNameLocked(), errnoText(failed));
    errno = failed;
    return false;
}

void ReplayGuard::setFailingLocked(bool retryLater, const QString& error, int errorNumber)
{
    if (retryLater) {
        m_retryPauseMs = m_retryPauseMs == 0 ? kFirstRetryMs : std::min(2 * m_retryPauseMs, kLongestRetryMs);
        m_retryAtMs = steadyMs() + m_retryPauseMs;
    }
    if (m_failing)
        return;
    m_failing = true;
    m_refused = 0;
    m_refusedUnsaid = 0;
    m_sumSaidAtMs = steadyMs();
    m_failingPath = m_folder + QLatin1Char('/') + fileNameLocked();
    // Said once; a cause that does not pass by itself needs someone.
    HX_LOG(passesByItself(errorNumber) ? LogLevel::WARN : LogLevel::FATAL,
           "[ReplayGuard] cannot record the seen requests in %1: %2; protected commands are refused until they can "
           "be recorded",
           m_folder, error);
}

void ReplayGuard::noteRefusedLocked(std::size_t count, const QString& error)
{
    m_refused += qint64(count);
    m_refusedUnsaid += qint64(count);
    const qint64 now = steadyMs();
    if (now - m_sumSaidAtMs < kRefusalSumMs)
        return;
    LOG_WARN("[ReplayGuard] %1 more protected commands refused in the last %2 s: the seen requests cannot be kept in "
             "%3: %4",
             m_refusedUnsaid, (now - m_sumSaidAtMs) / 1000, m_failingPath, error);
    m_refusedUnsaid = 0;
    m_sumSaidAtMs = now;
}

bool ReplayGuard::retryDueLocked() const { return steadyMs() >= m_retryAtMs; }

void ReplayGuard::pruneOtherKeysLocked()
{
    if (m_dirFd < 0)
        return;
    // By descriptor: what is removed is an entry of this folder, never something a link names.
    const int listFd = ::dup(m_dirFd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    ::rewinddir(dir);
    std::vector<std::pair<qint64, QString>> files;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!name.endsWith(kSuffix) || name == fileNameLocked())
            continue;
        struct stat st { };
        if (::fstatat(m_dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        files.emplace_back(qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec, name);
    }
    ::closedir(dir);
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = kKeptKeys - 1; i < files.size(); ++i) {
        const QString& name = files[i].second;
        ::unlinkat(m_dirFd, name8(name).constData(), 0);
        ::unlinkat(m_dirFd, name8(name.left(name.size() - kSuffix.size()) + kKeptSuffix).constData(), 0);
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

ReplayGuard::TicketPtr ReplayGuard::enqueue(const QByteArray& requestIV, const QByteArray& replyIV, const void* native,
                                            QString* why)
{
    QString ignored;
    if (!why)
        why = &ignored;
    if (requestIV.size() < kIvSize || replyIV.size() != kIvSize) {
        *why = replyIV.size() != kIvSize
            ? QStringLiteral("the Reply-IV has %1 bytes, not %2").arg(replyIV.size()).arg(kIvSize)
            : QStringLiteral("the Request-IV is shorter than %1 bytes").arg(kIvSize);
        return nullptr;
    }
    Record record{std::string(requestIV.constData(), kIvSize), std::string(replyIV.constData(), kIvSize)};
    auto ticket = std::make_shared<Ticket>();
    ticket->replyIV = record.replyIV;
    ticket->native = native;
    std::lock_guard lock(m_lock);
    if (record.requestIV == record.replyIV || m_seen.count(record.requestIV) || m_seen.count(record.replyIV)) {
        *why = QStringLiteral("an IV of this request was already used");
        return nullptr;
    }
    {
        std::lock_guard guard(m_waiting->lock);
        if (m_waiting->byReplyIV.size() >= kMaxWaitingReplies) {
            *why = QStringLiteral("%1 checked commands already wait for their replies").arg(kMaxWaitingReplies);
            return nullptr;
        }
        // An entry left by an earlier key may hold this IV: the new request's takes its place.
        m_waiting->byReplyIV.insert_or_assign(ticket->replyIV, ticket);
    }
    if (m_folder.isEmpty()) {
        ticket->state = Ticket::Recorded;
    } else {
        m_queuedBytes += recordBytes(record.requestIV, record.replyIV);
        m_queued.push_back(ticket);
    }
    rememberLocked(std::move(record));
    return ticket;
}

bool ReplayGuard::syncQueued()
{
    // Called with the sync lock held: the file and its extent are this caller's alone.
    std::string bytes;
    std::vector<TicketPtr> tickets;
    int capacity = 1;
    bool compactionDue = true;
    {
        std::lock_guard lock(m_lock);
        if (m_fd < 0 && !m_queued.empty() && retryDueLocked()) {
            // Opening failed before (a full disk, a folder in the way): tried again after a pause.
            if (m_dirFd < 0)
                openFolderLocked();
            loadLocked();
        }
        bytes.swap(m_queuedBytes);
        tickets.swap(m_queued);
        capacity = m_capacity;
        compactionDue = retryDueLocked();
    }
    if (tickets.empty())
        return true;
    const qint64 bound = kHeaderSize + 2 * qint64(capacity) * kRecordSize;
    // Written in steps that never take the file past its bound, each synced before its tickets
    // count as recorded; a full file is compacted in between.
    std::size_t recorded = 0;
    QString error;
    int errorNumber = 0;
    bool retryLater = false;
    while (recorded < tickets.size()) {
        if (m_fd < 0) {
            // Its next try is set already.
            error = QStringLiteral("the file cannot be opened");
            break;
        }
        if (m_fileBytes + kRecordSize > bound) {
            if (!compactionDue) {
                error = QStringLiteral("%1 is full and cannot be compacted yet").arg(fileNameLocked());
                break;
            }
            if (!compactInPlace(capacity, &error)) {
                errorNumber = errno;
                retryLater = true;
                break;
            }
        }
        const std::size_t room = std::size_t((bound - m_fileBytes) / kRecordSize);
        const std::size_t count = std::min(room, tickets.size() - recorded);
        if (!writeAll(m_fd, bytes.data() + recorded * kRecordSize, count * kRecordSize, m_fileBytes)
            || m_sync(m_fd) != 0) {
            errorNumber = errno;
            error = errnoText(errorNumber);
            // Nothing half written stays to tear the records that follow.
            if (::ftruncate(m_fd, off_t(m_fileBytes)) != 0)
                LOG_DEBUG("[ReplayGuard] cannot cut back a failed write: %1", errnoText());
            break;
        }
        m_fileBytes += qint64(count * kRecordSize);
        m_fileRecords += count;
        for (std::size_t i = recorded; i < recorded + count; ++i)
            tickets[i]->state = Ticket::Recorded;
        recorded += count;
    }
    std::lock_guard lock(m_lock);
    if (recorded > 0)
        writeKeptCountLocked();
    if (recorded == tickets.size()) {
        if (m_failing) {
            m_failing = false;
            LOG_INFO("[ReplayGuard] the seen requests are recorded again in %1 (%2 protected commands refused "
                     "meanwhile)",
                     m_folder + QLatin1Char('/') + fileNameLocked(), m_refused);
        }
        m_retryPauseMs = 0;
        m_retryAtMs = 0;
        return true;
    }
    const QString why = QStringLiteral("the seen requests cannot be kept: %1").arg(error);
    for (std::size_t i = recorded; i < tickets.size(); ++i) {
        tickets[i]->failure = why;
        tickets[i]->state = Ticket::Failed;
    }
    const bool wasFailing = m_failing;
    setFailingLocked(retryLater, error, errorNumber);
    if (wasFailing)
        noteRefusedLocked(tickets.size() - recorded, error);
    else
        m_refused += qint64(tickets.size() - recorded);
    return false;
}

bool ReplayGuard::waitRecorded(const TicketPtr& ticket, QString* why)
{
    if (!ticket) {
        if (why)
            *why = QStringLiteral("the request was not checked");
        return false;
    }
    if (ticket->state == Ticket::Queued) {
        std::lock_guard sync(m_syncLock);
        // Whoever held the lock may have written this one with its own.
        if (ticket->state == Ticket::Queued)
            syncQueued();
    }
    if (ticket->state == Ticket::Recorded)
        return true;
    if (why)
        *why = ticket->state == Ticket::Failed ? ticket->failure : QStringLiteral("the request was not recorded");
    return false;
}

ReplayGuard::TicketPtr ReplayGuard::waiting(const QByteArray& replyIV, const void* native) const
{
    if (replyIV.size() != kIvSize)
        return nullptr;
    std::lock_guard guard(m_waiting->lock);
    const auto it = m_waiting->byReplyIV.find(std::string(replyIV.constData(), kIvSize));
    if (it == m_waiting->byReplyIV.end() || (native && it->second->native != native))
        return nullptr;
    return it->second;
}

bool ReplayGuard::claim(const QByteArray& requestIV, const QByteArray& replyIV, QString* why)
{
    QString reason;
    const TicketPtr ticket = enqueue(requestIV, replyIV, nullptr, &reason);
    if (!ticket) {
        if (why)
            *why = reason;
        return false;
    }
    return waitRecorded(ticket, why);
}

bool ReplayGuard::takeReplyIV(const QByteArray& replyIV, QString* why)
{
    QString ignored;
    if (!why)
        why = &ignored;
    if (replyIV.size() != kIvSize) {
        *why = QStringLiteral("the Reply-IV has %1 bytes, not %2").arg(replyIV.size()).arg(kIvSize);
        return false;
    }
    const std::string key(replyIV.constData(), kIvSize);
    TicketPtr ticket;
    {
        std::lock_guard guard(m_waiting->lock);
        const auto it = m_waiting->byReplyIV.find(key);
        if (it == m_waiting->byReplyIV.end()) {
            *why = QStringLiteral("no checked request waits for a reply with this Reply-IV");
            return false;
        }
        ticket = it->second;
        if (ticket->replied) {
            *why = QStringLiteral("the Reply-IV was already used for a reply");
            return false;
        }
    }
    // The reply may only leave once its request is recorded: after a crash a replay of it
    // would otherwise make the same IV encrypt a second reply.
    if (!waitRecorded(ticket, why))
        return false;
    std::lock_guard guard(m_waiting->lock);
    if (ticket->replied) {
        *why = QStringLiteral("the Reply-IV was already used for a reply");
        return false;
    }
    ticket->replied = true;
    return true;
}

} // namespace msg::nats
