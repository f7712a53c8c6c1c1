#pragma once
// What the fileset code knows of one path on disk. Each group of data is read on first request
// and kept for the object's life, so an object is a snapshot: make a new one for a fresh look.
// Two static operations write flags and HFS codes to a path. Everything goes through the
// installed file-attributes layer. Not thread-safe; one object belongs to one thread.

#include "core/foundation/records/SecurityDescriptor.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class HXFileMetadata {
public:
    // The metadata flag byte; a fileset item keeps the same byte in bits 24 to 31 of its OS
    // flags word.
    static constexpr uint8_t kLocked = 0x01;
    static constexpr uint8_t kHasBundle = 0x04;
    static constexpr uint8_t kExtensionHidden = 0x08;
    static constexpr uint8_t kHasCustomIcon = 0x10;
    static constexpr uint8_t kSymLink = 0x20;
    static constexpr uint8_t kAlias = 0x40;
    static constexpr uint8_t kInvisible = 0x80;

    explicit HXFileMetadata(const QString& path);

    // Fills exists, kinds, sizes, dates, owner, mode and isHidden from the path itself (a final
    // symbolic link is not followed), on the first call only. A path that cannot be examined
    // leaves exists false and the rest zero.
    void readBasicData();
    // Fills flags, typeCode and creatorCode, on the first call only. The symbolic-link bit
    // comes from basic data read before.
    void readExtendedData();
    // Reads the basic data, and for a symbolic link its stored target, on the first call only.
    void readSymLinkTarget();
    // The link's target as stored, not resolved further; empty when it cannot be read.
    QString resolveSymLinkTarget() const;

    // Applies the top byte of an OS flags word: locked and extension hidden (unless bit 29 says
    // the item is a link), then the alias, invisible, bundle and custom-icon Finder flags.
    static void setFlags(uint32_t osFlags, const QString& path);
    // True when the item now carries the codes; nothing is written when it already did.
    static bool setCreatorAndTypeCode(uint32_t creator, uint32_t type, const QString& path);

    // The path's extended access list as a descriptor (owner and group from the basic data),
    // read on the first call and kept.
    const HX::SecurityDescriptor& getSecurityDescriptor();
    // Replaces the path's extended access list; true when it was written, and then the kept
    // descriptor is the one given. The bytes form parses them first.
    bool setSecurityDescriptor(const HX::SecurityDescriptor& descriptor);
    bool setSecurityDescriptor(const QByteArray& descriptor);

    QString path;
    bool exists = false;
    bool isDirectory = false;
    bool isSymLink = false;
    bool isHidden = false;
    uint64_t dataSize = 0; // 0 for a folder
    uint64_t resourceForkSize = 0;
    QString symLinkTarget;
    int64_t creationTime = 0;     // seconds since 1970
    int64_t modificationTime = 0; // seconds since 1970
    uint32_t typeCode = 0;
    uint32_t creatorCode = 0;
    uint8_t flags = 0;
    uint32_t ownerUid = 0;
    uint32_t ownerGid = 0;
    uint32_t mode = 0; // file type and permission bits
    bool basicRead = false;
    bool extendedRead = false;
    bool symLinkRead = false;
    HX::SecurityDescriptor securityDescriptor;
    bool securityDescriptorRead = false;
};
