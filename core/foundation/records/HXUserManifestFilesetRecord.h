#pragma once
// One assigned fileset revision of a binary manifest. Every version shares the 68-byte fixed
// part; the record's size word covers everything and the fileset name (UTF-16BE) always ends
// it, so a reader of an older version reads its part, seeks to the name and stays aligned.
// Versions 2 and 3 put their lists between the fixed part and the names.
//
// The readers leave the stream at the name (version 3: at the revision name, which the
// fileset name follows); the caller reads the names. A record whose stored sizes do not fit
// together marks the stream ReadCorruptData; one that reaches past the device's end marks
// it ReadPastEnd. The readers never move the stream backwards.

#include "core/foundation/records/RecordStream.h"

#include <QDataStream>
#include <QtGlobal>

#include <vector>

struct FilesetDependency {
    static constexpr quint32 kSize = 8;
    quint32 revisionId = 0; // the needed revision
    quint32 version = 0;
    bool operator==(const FilesetDependency&) const = default;
};

struct RevisionDependency {
    static constexpr quint32 kSize = 5;
    quint32 filesetId = 0;
    qint8 selectedByDefault = 0;
    bool operator==(const RevisionDependency&) const = default;
};

struct HXUserManifestFilesetRecord {
    static constexpr quint32 kFixedSize = 68;
    static constexpr quint32 kUserMagic = HX::records::fourCC("HXfs");
    static constexpr quint32 kImagingMagic = HX::records::fourCC("HIfs");

    quint32 magic = 0;
    quint32 recordSize = 0;
    quint32 revisionId = 0;
    quint32 revisionVersion = 0;
    quint32 downloadTime = 0;   // seconds, low 32 bits
    quint32 activationTime = 0;
    quint32 passiveTime = 0;
    quint32 deletionTime = 0;
    quint32 reserved = 0;
    quint32 portal = 0;         // 1 when offered in the self-service portal
    quint32 dependencyCount = 0;
    quint32 appLinkId = 0;
    quint8 licenseAssignmentType = 0; // gpb_server::LicenseAssignmentType, 0 none
    quint8 appLinkType = 0;
    quint8 criticalLevel = 0;
    quint8 selectedByDefault = 0;
    quint32 rebootDeadline = 0;
    quint32 filesetId = 0;
    quint32 magic2 = 0;
    quint32 filesetNameLength = 0; // bytes

    bool operator==(const HXUserManifestFilesetRecord&) const = default;
};

struct HXUserManifestFilesetRecordV2 : HXUserManifestFilesetRecord {
    std::vector<FilesetDependency> dependencies;
    bool operator==(const HXUserManifestFilesetRecordV2&) const = default;
};

struct HXUserManifestFilesetRecordV3 : HXUserManifestFilesetRecordV2 {
    static constexpr quint32 kTrailerSize = 12;
    std::vector<RevisionDependency> revisionDependencies;
    bool hasTrailer = false;
    quint32 distanceToTarget = 0;
    quint32 associationId = 0;
    quint32 revisionNameLength = 0; // bytes; 0 without a trailer
    bool operator==(const HXUserManifestFilesetRecordV3&) const = default;
};

QDataStream& operator>>(QDataStream& stream, FilesetDependency& dependency);
QDataStream& operator>>(QDataStream& stream, RevisionDependency& dependency);
QDataStream& operator<<(QDataStream& stream, const FilesetDependency& dependency);
QDataStream& operator<<(QDataStream& stream, const RevisionDependency& dependency);

QDataStream& operator>>(QDataStream& stream, HXUserManifestFilesetRecord& record);
QDataStream& operator>>(QDataStream& stream, HXUserManifestFilesetRecordV2& record);
QDataStream& operator>>(QDataStream& stream, HXUserManifestFilesetRecordV3& record);

// Write the fixed part and the lists (and the trailer) as the record holds them; the caller
// appends the names, whose lengths the record must already state.
QDataStream& operator<<(QDataStream& stream, const HXUserManifestFilesetRecord& record);
QDataStream& operator<<(QDataStream& stream, const HXUserManifestFilesetRecordV2& record);
QDataStream& operator<<(QDataStream& stream, const HXUserManifestFilesetRecordV3& record);
