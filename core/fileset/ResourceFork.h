#pragma once
// The resource fork of a file, as an ordinary file. Where the fork lives is the file-attributes
// layer's to say (macOS: "<path>/..namedfork/rsrc"; Linux: a hidden sidecar beside the file),
// and every reader and writer of forks asks resourceForkPathForFile, so they agree.

#include <QFile>
#include <QString>

class ResourceFork : public QFile {
    Q_OBJECT
public:
    // The fork file, not yet open.
    explicit ResourceFork(const QString& filePath, QObject* parent = nullptr);

    // The fork's path, also when the file has no fork or does not exist.
    static QString resourceForkPathForFile(const QString& filePath);
    // CRC-32 of the whole fork; 0 when it cannot be opened (as for an empty fork).
    static quint32 crc(const QString& filePath);
};
