/*
 * Answers size and missing-file lookups from two hash containers that share one key format and one
 * mutex. The public operations that touch them take the lock first, then reach them through
 * sizes() and missing(), which do not lock. Recording a file in one container leaves the other as
 * it is.
 */
#include "core/relay/ServerFileMap.h"

namespace HX {

std::mutex ServerFileMap::m_mutex;

// Call with m_mutex held, and use the reference no longer than the lock.
std::unordered_map<quint64, qint64>& ServerFileMap::sizes()
{
    static std::unordered_map<quint64, qint64> map = [] {
        std::unordered_map<quint64, qint64> m;
        m.max_load_factor(1.0f);
        return m;
    }();
    return map;
}

std::unordered_set<quint64>& ServerFileMap::missing()
{
    static std::unordered_set<quint64> set = [] {
        std::unordered_set<quint64> s;
        s.max_load_factor(1.0f);
        return s;
    }();
    return set;
}

quint64 ServerFileMap::key(quint32 fileId, char fork)
{
    // Through signed char the result is the same whether plain char is signed or not. Fork 'D'
    // (0x44) with file id 5 gives 0x0000004400000005.
    const qint32 letter = static_cast<signed char>(fork);
    return (quint64(quint32(letter)) << 32) | fileId;
}

void ServerFileMap::add(quint32 fileId, char fork, qint64 size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // emplace does nothing for a known key, so a changed size is taken up after remove().
    sizes().emplace(key(fileId, fork), size);
}

void ServerFileMap::addNonExistent(quint32 fileId, char fork)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    missing().insert(key(fileId, fork));
}

bool ServerFileMap::getFileSize(quint32 fileId, char fork, qint64* size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = sizes().find(key(fileId, fork));
    if (found == sizes().end())
        return false;
    *size = found->second;
    return true;
}

bool ServerFileMap::isNonExistentFile(quint32 fileId, char fork)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return missing().count(key(fileId, fork)) != 0;
}

bool ServerFileMap::remove(quint32 fileId, char fork)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const quint64 k = key(fileId, fork);
    missing().erase(k);
    // A file known just as missing is forgotten too, yet gives false.
    return sizes().erase(k) != 0;
}

void ServerFileMap::clearNonExistentCache()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    missing().clear();
}

void ServerFileMap::clearForTests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    sizes().clear();
    missing().clear();
}

quint64 ServerFileMap::getMapSize()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return sizes().size();
}

quint64 ServerFileMap::getNonExistentMapSize()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return missing().size();
}

} // namespace HX
