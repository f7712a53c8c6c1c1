#pragma once
// One data file waiting for a background check. Equal by file id and fork; the folder of
// the first request wins.

#include <QString>
#include <QtGlobal>

#include <functional>

struct PendingServerFile {
    quint32 fileId = 0;
    char fork = 0;
    QString folder;

    bool operator==(const PendingServerFile& other) const { return fileId == other.fileId && fork == other.fork; }
};

template <>
struct std::hash<PendingServerFile> {
    size_t operator()(const PendingServerFile& file) const noexcept
    {
        return file.fileId ^ quint32(qint32(static_cast<signed char>(file.fork)));
    }
};
