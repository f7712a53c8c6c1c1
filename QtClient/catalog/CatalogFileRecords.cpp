#include "QtClient/catalog/CatalogFileRecords.h"

#include <QtEndian>

#include <cstring>

namespace HX {

namespace {

template <typename Record>
void swapWords(Record& record, std::size_t skipOffset)
{
    static_assert(sizeof(Record) % 4 == 0);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
    for (std::size_t offset = 0; offset < sizeof(Record); offset += 4) {
        if (offset == skipOffset)
            continue;
        std::uint32_t word;
        std::memcpy(&word, bytes + offset, 4);
        word = qbswap(word);
        std::memcpy(bytes + offset, &word, 4);
    }
}

void swapWorklist(hxWorklistRecord& record)
{
    // Words at 0-19 and 24-55 and the 16-bit type; bytes 22-23 stay.
    swapWords(record, 20);
    record.type = qbswap(record.type);
}

} // namespace

hxCatalogFileHeader::hxCatalogFileHeader()
{
    std::memset(this, 0, sizeof(*this));
    magic = magic2 = kCatalogHeaderMagic;
    headerSize = sizeof(hxCatalogFileHeader);
    inventoryRecordSize = sizeof(hxInventoryRecord);
    worklistRecordSize = sizeof(hxWorklistRecord);
}

hxInventoryRecord::hxInventoryRecord()
{
    std::memset(this, 0, sizeof(*this));
    magic = magic2 = kInventoryRecordMagic;
    recordSize = sizeof(hxInventoryRecord);
}

hxWorklistRecord::hxWorklistRecord()
{
    std::memset(this, 0, sizeof(*this));
    magic = magic2 = kWorklistRecordMagic;
    recordSize = sizeof(hxWorklistRecord);
}

void ntoh_HXCatalogFileHeader(hxCatalogFileHeader& header)
{
    if (header.magic == kCatalogHeaderMagic && header.magic2 == kCatalogHeaderMagic)
        return;
    swapWords(header, 16);
}

void hton_HXCatalogFileHeader(hxCatalogFileHeader& header) { swapWords(header, 16); }

void ntoh_HXInventoryRecord(hxInventoryRecord& record)
{
    if (record.magic == kInventoryRecordMagic && record.magic2 == kInventoryRecordMagic)
        return;
    swapWords(record, 16);
}

void hton_HXInventoryRecord(hxInventoryRecord& record) { swapWords(record, 16); }

void ntoh_HXWorklistRecord(hxWorklistRecord& record)
{
    if (record.magic == kWorklistRecordMagic && record.magic2 == kWorklistRecordMagic)
        return;
    swapWorklist(record);
}

void hton_HXWorklistRecord(hxWorklistRecord& record) { swapWorklist(record); }

void ntoh_HXActionDependency(ActionDependency& dependency)
{
    dependency.filesetRevisionID = qFromBigEndian(dependency.filesetRevisionID);
    dependency.version = qFromBigEndian(dependency.version);
    dependency.filesetID = qFromBigEndian(dependency.filesetID);
}

void hton_HXActionDependency(ActionDependency& dependency)
{
    dependency.filesetRevisionID = qToBigEndian(dependency.filesetRevisionID);
    dependency.version = qToBigEndian(dependency.version);
    dependency.filesetID = qToBigEndian(dependency.filesetID);
}

QDataStream& operator<<(QDataStream& stream, const hxCatalogFileHeader& header)
{
    std::uint32_t words[20];
    std::memcpy(words, &header, sizeof(words));
    for (std::uint32_t word : words)
        stream << static_cast<qint32>(word);
    return stream;
}

} // namespace HX
