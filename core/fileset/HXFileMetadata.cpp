#include "core/fileset/HXFileMetadata.h"

#include "core/platform/FileAttributes.h"

HXFileMetadata::HXFileMetadata(const QString& path)
    : path(path)
{
}

void HXFileMetadata::readBasicData()
{
    if (basicRead)
        return;
    basicRead = true;

    HX::FileAttributes& attributes = HX::fileAttributes();
    const std::optional<HX::FileStatus> status = attributes.status(path);
    if (!status)
        return;
    exists = true;
    isSymLink = status->isSymLink();
    isDirectory = status->isDirectory();
    dataSize = isDirectory ? 0 : status->size;
    modificationTime = status->modificationTime;
    // Not every file system records a birth time; the modification time is the closest we have.
    creationTime = status->birthTime.value_or(status->modificationTime);
    ownerUid = status->uid;
    ownerGid = status->gid;
    mode = status->mode;
    isHidden = (attributes.bsdFlags(path).value_or(0) & HX::kHiddenFlag) != 0;
    resourceForkSize = attributes.resourceForkSize(path);
}
