#include "core/fileset/HXFileMetadata.h"

#include "core/fileset/SecurityDescriptorAccess.h"

#include "core/foundation/Logger.h"
#include "core/platform/FileAttributes.h"

#include <QFile>
#include <QtEndian>

#include <unistd.h>

namespace {

// The Finder flags of the 32-byte Finder information: a 16-bit big-endian field at offset 8.
constexpr int kFinderFlagsOffset = 8;
constexpr uint16_t kFinderAlias = 0x8000;
constexpr uint16_t kFinderInvisible = 0x4000;
constexpr uint16_t kFinderHasBundle = 0x2000;
constexpr uint16_t kFinderCustomIcon = 0x0400;

// OS flags word bits (the metadata byte shifted left by 24).
constexpr uint32_t kWordLocked = 1u << 24;
constexpr uint32_t kWordHasBundle = 1u << 26;
constexpr uint32_t kWordExtensionHidden = 1u << 27;
constexpr uint32_t kWordCustomIcon = 1u << 28;
constexpr uint32_t kWordSymLink = 1u << 29;
constexpr uint32_t kWordAlias = 1u << 30;
constexpr uint32_t kWordInvisible = 1u << 31;

uint32_t readWord(const QByteArray& info, int offset)
{
    return qFromBigEndian<quint32>(info.constData() + offset);
}

} // namespace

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

void HXFileMetadata::readExtendedData()
{
    if (extendedRead)
        return;
    extendedRead = true;

    if (isSymLink)
        flags |= kSymLink;
    HX::FileAttributes& attributes = HX::fileAttributes();
    if (attributes.extensionHidden(path))
        flags |= kExtensionHidden;
    if (attributes.bsdFlags(path).value_or(0) & HX::kImmutableFlag)
        flags |= kLocked;

    const QByteArray info = attributes.finderInfo(path);
    if (info.size() != HX::kFinderInfoSize)
        return;
    // The file manager reports the HFS codes from the Finder information's first two words.
    typeCode = readWord(info, 0);
    creatorCode = readWord(info, 4);
    const uint16_t finderFlags = qFromBigEndian<quint16>(info.constData() + kFinderFlagsOffset);
    if (finderFlags & kFinderInvisible)
        flags |= kInvisible;
    if (finderFlags & kFinderAlias)
        flags |= kAlias;
    if (finderFlags & kFinderHasBundle)
        flags |= kHasBundle;
    if (finderFlags & kFinderCustomIcon)
        flags |= kHasCustomIcon;
}

void HXFileMetadata::readSymLinkTarget()
{
    if (symLinkRead)
        return;
    symLinkRead = true;
    readBasicData();
    if (isSymLink)
        symLinkTarget = resolveSymLinkTarget();
}

QString HXFileMetadata::resolveSymLinkTarget() const
{
    if (path.isEmpty())
        return {};
    const QByteArray local = QFile::encodeName(path);
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t got = ::readlink(local.constData(), target.data(), size_t(target.size()));
    // A target that fills the whole buffer may have been cut short.
    if (got < 0 || got >= target.size())
        return {};
    target.truncate(qsizetype(got));
    return QString::fromUtf8(target);
}

void HXFileMetadata::setFlags(uint32_t osFlags, const QString& path)
{
    HX::FileAttributes& attributes = HX::fileAttributes();
    if (!(osFlags & kWordSymLink)) {
        // A clear bit 24 unlocks the item; the outcome is not the caller's concern.
        attributes.setFileManagerAttributes(path, (osFlags & kWordExtensionHidden) != 0,
                                            (osFlags & kWordLocked) != 0);
    }

    QByteArray info = attributes.finderInfo(path);
    if (info.size() != HX::kFinderInfoSize) {
        LOG_FATAL("Error getting information on file %1", path);
        return;
    }
    // The first byte of the Finder flags holds the four flags the word carries.
    const uint8_t old = uint8_t(info[kFinderFlagsOffset]);
    uint8_t byte = old & uint8_t(~(0x80 | 0x40 | 0x20 | 0x04));
    if (osFlags & kWordAlias)
        byte |= 0x80;
    if (osFlags & kWordInvisible)
        byte |= 0x40;
    if (osFlags & kWordHasBundle)
        byte |= 0x20;
    if (osFlags & kWordCustomIcon)
        byte |= 0x04;
    if (byte == old)
        return;
    info[kFinderFlagsOffset] = char(byte);
    attributes.setFinderInfo(path, info);
}

bool HXFileMetadata::setCreatorAndTypeCode(uint32_t creator, uint32_t type, const QString& path)
{
    HX::FileAttributes& attributes = HX::fileAttributes();
    QByteArray info = attributes.finderInfo(path);
    if (info.size() != HX::kFinderInfoSize)
        return false;
    const QByteArray before = info;
    qToBigEndian<quint32>(type, info.data());
    qToBigEndian<quint32>(creator, info.data() + 4);
    // The item already reads with these codes (an item without Finder information reads as
    // zeros): a write would change nothing a reader sees, and on Linux the zeros alone push the
    // item's attributes out of the inode into a block of their own.
    if (info == before)
        return true;
    return attributes.setFinderInfo(path, info);
}

const HX::SecurityDescriptor& HXFileMetadata::getSecurityDescriptor()
{
    if (!securityDescriptorRead) {
        readBasicData();
        securityDescriptor = HX::readSecurityDescriptor(path, isDirectory, ownerUid, ownerGid);
        securityDescriptorRead = true;
    }
    return securityDescriptor;
}

bool HXFileMetadata::setSecurityDescriptor(const HX::SecurityDescriptor& descriptor)
{
    readBasicData();
    if (!HX::applySecurityDescriptor(path, isDirectory, descriptor))
        return false;
    securityDescriptor = descriptor;
    securityDescriptorRead = true;
    return true;
}

bool HXFileMetadata::setSecurityDescriptor(const QByteArray& descriptor)
{
    return setSecurityDescriptor(HX::SecurityDescriptor(descriptor));
}
