/*
 * Simulates file metadata in a map of items by path, without touching the disk. Readers go through
 * item(), which copies the entry under the mutex, and work on the copy after the lock is gone. The
 * attribute setters go through change(), which finds and edits the entry under one lock, so a
 * reader sees an item either before or after a change.
 */
#include "support/FakeFileAttributes.h"

namespace hxtest {

FakeFileAttributes::FakeFileAttributes(bool install)
    : m_installed(install)
{
    if (m_installed) {
        HX::FileAttributes& current = HX::fileAttributes();
        // m_previous stays null when the native implementation was in place, and the destructor
        // then installs null. Otherwise it points to the object found here, which must outlive
        // this one, so nested fakes have to be destroyed in reverse order.
        m_previous = &current == &HX::nativeFileAttributes() ? nullptr : &current;
        HX::installFileAttributes(this);
    }
}

FakeFileAttributes::~FakeFileAttributes()
{
    if (m_installed)
        HX::installFileAttributes(m_previous);
}

void FakeFileAttributes::setItem(const QString& path, const Item& item)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces the whole item if the path is already described, including flags and Finder info
    // set earlier.
    m_items.insert(path, item);
}

void FakeFileAttributes::addFile(const QString& path, uint64_t size, unsigned uid, unsigned gid)
{
    Item item;
    item.status.mode = 0100644;
    item.status.size = size;
    item.status.uid = uid;
    item.status.gid = gid;
    setItem(path, item);
}

void FakeFileAttributes::addFolder(const QString& path, unsigned uid, unsigned gid)
{
    Item item;
    item.status.mode = 040755;
    item.status.size = 4096;
    item.status.uid = uid;
    item.status.gid = gid;
    setItem(path, item);
}

std::optional<FakeFileAttributes::Item> FakeFileAttributes::item(const QString& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_items.constFind(path);
    if (found == m_items.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<HX::FileStatus> FakeFileAttributes::status(const QString& path)
{
    const std::optional<Item> found = item(path);
    if (!found)
        return std::nullopt;
    return found->status;
}

void FakeFileAttributes::setWritesFail(bool fail)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writesFail = fail;
}

// Runs apply on the stored item while the mutex is held, so apply must not call a method that
// locks, such as item(); the mutex is not recursive. Returns false without calling apply when
// writes are set to fail or the path is unknown.
template <typename Change>
bool FakeFileAttributes::change(const QString& path, Change&& apply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_items.find(path);
    if (m_writesFail || found == m_items.end())
        return false;
    apply(*found);
    return true;
}

bool FakeFileAttributes::setBirthTime(const QString& path, int64_t seconds)
{
    return change(path, [&](Item& item) { item.status.birthTime = seconds; });
}

bool FakeFileAttributes::setBsdFlags(const QString& path, uint32_t flags)
{
    return change(path, [&](Item& item) { item.flags = flags; });
}

bool FakeFileAttributes::setFinderInfo(const QString& path, const QByteArray& info)
{
    // A wrong length is refused before the lookup, so a stored value has either the full size or,
    // if set through setItem, whatever the test gave.
    if (info.size() != HX::kFinderInfoSize)
        return false;
    return change(path, [&](Item& item) { item.finderInfo = info; });
}

bool FakeFileAttributes::extensionHidden(const QString& path)
{
    const std::optional<Item> found = item(path);
    return found && found->extensionHidden;
}

bool FakeFileAttributes::setFileManagerAttributes(const QString& path, bool hidden, bool immutable)
{
    // Both attributes change under one lock, so a reader cannot see one without the other.
    return change(path, [&](Item& item) {
        item.extensionHidden = hidden;
        // Missing flags count as 0 and the other bits are kept. Afterwards the item has a flags
        // value even if immutable is false, so bsdFlags changes from no value to 0.
        const uint32_t flags = item.flags.value_or(0);
        item.flags = immutable ? flags | HX::kImmutableFlag : flags & ~HX::kImmutableFlag;
    });
}

std::optional<uint32_t> FakeFileAttributes::bsdFlags(const QString& path)
{
    const std::optional<Item> found = item(path);
    // No value can mean an unknown path or a described item whose flags were not set.
    return found ? found->flags : std::nullopt;
}

QByteArray FakeFileAttributes::finderInfo(const QString& path)
{
    const std::optional<Item> found = item(path);
    if (!found)
        return QByteArray();
    // A described item yields a full block of zeros, while an unknown path yields an empty array,
    // so callers can tell the two apart by size.
    return found->finderInfo.isEmpty() ? QByteArray(HX::kFinderInfoSize, '\0') : found->finderInfo;
}

uint64_t FakeFileAttributes::resourceForkSize(const QString& path)
{
    const std::optional<Item> found = item(path);
    return found ? found->resourceForkSize : 0;
}

} // namespace hxtest
