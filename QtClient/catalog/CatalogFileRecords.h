#pragma once
// The binary records of the catalog file "theCatalog": the 80-byte header, the 52-byte
// inventory record of one fileset revision and the 56-byte work-list record of one action,
// with their byte-order converters. On disk every word is big-endian; a record written in
// host order is recognised by its magics and accepted as well. Value types; any thread.

#include "QtClient/catalog/ActionRecord.h"

#include <QDataStream>

#include <cstdint>

namespace HX {

inline constexpr std::uint32_t kCatalogHeaderMagic = 0x48584348;   // "HXCH"
inline constexpr std::uint32_t kInventoryRecordMagic = 0x48586948; // "HXiH"
inline constexpr std::uint32_t kWorklistRecordMagic = 0x4858414C;  // "HXAL"

struct hxCatalogFileHeader {
    hxCatalogFileHeader();

    std::uint32_t magic;
    std::uint32_t headerSize;
    std::int32_t modelNumber;
    std::uint32_t userIdLow;
    std::uint32_t reserved0; // left as it is by the converter, ignored by the reader
    std::uint32_t reservedHeaderWord;
    std::uint32_t inventoryCount;
    std::uint32_t inventoryRecordSize;
    std::uint32_t worklistCount;
    std::uint32_t worklistRecordSize;
    std::uint32_t deferredCount;
    std::uint32_t failedRequirementCount;
    std::uint32_t userIdHigh;
    std::uint32_t reserved[6];
    std::uint32_t magic2;
};
static_assert(sizeof(hxCatalogFileHeader) == 80);

struct hxInventoryRecord {
    hxInventoryRecord();

    std::uint32_t magic;
    std::uint32_t recordSize;
    std::uint32_t revisionID;
    std::uint32_t version;
    std::uint8_t active;
    std::uint8_t padding[3];
    std::int32_t status;
    std::uint32_t statusTime;
    std::uint32_t rebootDeadline;
    std::uint32_t filesetID;
    std::uint32_t zero[3];
    std::uint32_t magic2;
};
static_assert(sizeof(hxInventoryRecord) == 52);

struct hxWorklistRecord {
    hxWorklistRecord();

    std::uint32_t magic;
    std::uint32_t recordSize;
    std::uint32_t time;
    std::uint32_t filesetRevisionID;
    std::uint32_t version;
    std::uint16_t type;
    std::uint16_t padding;
    std::uint32_t rebootDeadline;
    std::uint32_t dependencyCount;
    std::uint32_t filesetID;
    std::uint32_t timeslotLength;
    std::uint32_t associationID;
    std::uint32_t zero[2];
    std::uint32_t magic2;
};
static_assert(sizeof(hxWorklistRecord) == 56);

// In place, between big-endian and host order. The readers' forms leave a record alone whose
// magics already read right in host order.
void ntoh_HXCatalogFileHeader(hxCatalogFileHeader& header);
void hton_HXCatalogFileHeader(hxCatalogFileHeader& header);
void ntoh_HXInventoryRecord(hxInventoryRecord& record);
void hton_HXInventoryRecord(hxInventoryRecord& record);
void ntoh_HXWorklistRecord(hxWorklistRecord& record);
void hton_HXWorklistRecord(hxWorklistRecord& record);
void ntoh_HXActionDependency(ActionDependency& dependency);
void hton_HXActionDependency(ActionDependency& dependency);

// The twenty header words in order, each as a signed 32-bit integer in the stream's order.
QDataStream& operator<<(QDataStream& stream, const hxCatalogFileHeader& header);

} // namespace HX
