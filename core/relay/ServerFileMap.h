#pragma once
// The relay's process-wide memory of its data files: the size of every file found and the set
// of files found missing, so that a request need not look at the disk. One lock guards both;
// no operation calls out while holding it. Entries leave only through remove and, for the
// missing set, clearNonExistentCache.

#include <QtGlobal>

#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace HX {

class ServerFileMap {
public:
    // Keeps an existing size.
    static void add(quint32 fileId, char fork, qint64 size);
    static void addNonExistent(quint32 fileId, char fork);
    // False, and size untouched, when no size is known.
    static bool getFileSize(quint32 fileId, char fork, qint64* size);
    static bool isNonExistentFile(quint32 fileId, char fork);
    // Erases the file from both; true when a size was known.
    static bool remove(quint32 fileId, char fork);
    static void clearNonExistentCache();
    static quint64 getMapSize();
    static quint64 getNonExistentMapSize();
    // Tests only: forgets every size and every missing file.
    static void clearForTests();

    // The fork letter, sign-extended, above the file id.
    static quint64 key(quint32 fileId, char fork);

private:
    static std::mutex m_mutex;
    static std::unordered_map<quint64, qint64>& sizes();
    static std::unordered_set<quint64>& missing();
};

} // namespace HX
