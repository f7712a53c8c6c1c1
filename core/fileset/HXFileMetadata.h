#pragma once
// What the fileset code knows of one path on disk. Each group of data is read on first request
// and kept for the object's life, so an object is a snapshot: make a new one for a fresh look.
// Not thread-safe; one object belongs to one thread.

#include <QString>

#include <cstdint>

class HXFileMetadata {
public:
    explicit HXFileMetadata(const QString& path);

    // Fills the fields below from the path itself (a final symbolic link is not followed), on
    // the first call only. A path that cannot be examined leaves exists false and the rest zero.
    void readBasicData();

    QString path;
    bool exists = false;
    bool isDirectory = false;
    bool isSymLink = false;
    bool isHidden = false;
    uint64_t dataSize = 0; // 0 for a folder
    uint64_t resourceForkSize = 0;
    int64_t creationTime = 0;     // seconds since 1970
    int64_t modificationTime = 0; // seconds since 1970
    uint32_t ownerUid = 0;
    uint32_t ownerGid = 0;
    uint32_t mode = 0; // file type and permission bits
    bool basicRead = false;
};
