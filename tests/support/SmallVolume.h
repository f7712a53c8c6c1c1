#pragma once
// A small tmpfs mounted on a folder while the object lives, for tests that fill a disk on
// purpose. Mounting needs root; a test skips when mounted() is false.

#include <QByteArray>
#include <QString>

namespace hxtest {

class SmallVolume {
public:
    // Makes the folder, then mounts a tmpfs of that size (mount's "size=" form) on it.
    explicit SmallVolume(const QString& folder, const char* size = "64k");
    // Detaches the mount, also while files on it are still open.
    ~SmallVolume();
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;

    bool mounted() const { return m_mounted; }
    // Remounts it read-only or writable again, its files kept; false when that failed.
    bool setReadOnly(bool readOnly);
    // Fills it with a file of that name until at most `leave` bytes stay free; false when the
    // file could not be made.
    bool fill(const QString& name, qint64 leave = 0);

private:
    QByteArray m_path;
    QByteArray m_size;
    bool m_mounted = false;
};

} // namespace hxtest
