#pragma once
// The resource fork of a file as a file device: open, write, read and remove act on the fork,
// not on the data. macOS reaches a fork through the file's named-fork path; Linux has no forks,
// so the fork is kept in a hidden file beside the data, "." + name + ".rsrc", which the file
// attributes layer reads as the fork too. Any thread; one device per thread.

#include <QFile>
#include <QString>

namespace HX {

class ResourceFork : public QFile {
    Q_OBJECT
public:
    ResourceFork(const QString& path, QObject* parent = nullptr);

    // The file that holds the fork of `path`.
    static QString resourceForkPathForFile(const QString& path);
    // CRC-32 of the fork of `path`; 0 when it has none.
    static quint32 crc(const QString& path);
    // Size of the fork in bytes; 0 when it has none.
    static qint64 size(const QString& path);
    // Removes the fork of `path`; true when there is none afterwards.
    static bool removeFork(const QString& path);

    // The path of the file whose fork this is.
    QString ownerPath() const { return ownerPath_; }

private:
    QString ownerPath_;
};

} // namespace HX
