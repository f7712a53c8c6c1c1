/*
 * Turns access-list entries into bytes and back, and hands out the layer that reads and writes
 * such lists. The encoder and decoder must agree on the layout: an entry takes 13 bytes without a
 * qualifier and 29 with one.
 */
#include "core/platform/ExtendedAccessList.h"

#include "core/platform/InstalledSeam.h"

#include <QtEndian>

namespace HX {
namespace {
constinit InstalledSeam<ExtendedAccessList> s_seam;
}

ExtendedAccessList& extendedAccessList()
{
    return s_seam.get(nativeExtendedAccessList);
}

void installExtendedAccessList(ExtendedAccessList* layer)
{
    s_seam.install(layer);
}

QByteArray encodeAccessList(const QList<AccessListEntry>& entries)
{
    QByteArray bytes;
    for (const AccessListEntry& entry : entries) {
        char words[12];
        qToBigEndian(entry.tag, words);
        qToBigEndian(entry.permissions, words + 4);
        qToBigEndian(entry.flags, words + 8);
        bytes.append(words, 12);
        // A qualifier of any other size is stored as none, so the length byte is 0 or 16, the two
        // values decodeAccessList accepts.
        const QByteArray qualifier = entry.qualifier.size() == 16 ? entry.qualifier : QByteArray();
        bytes.append(char(qualifier.size()));
        bytes.append(qualifier);
    }
    return bytes;
}

std::optional<QList<AccessListEntry>> decodeAccessList(const QByteArray& bytes)
{
    QList<AccessListEntry> entries;
    qsizetype at = 0;
    while (at < bytes.size()) {
        // Twelve bytes of words plus the length byte must remain before they are read. Empty input
        // skips the loop and gives an empty list, not a missing value.
        if (bytes.size() - at < 13)
            return std::nullopt;
        AccessListEntry entry;
        entry.tag = qFromBigEndian<uint32_t>(bytes.constData() + at);
        entry.permissions = qFromBigEndian<uint32_t>(bytes.constData() + at + 4);
        entry.flags = qFromBigEndian<uint32_t>(bytes.constData() + at + 8);
        const int length = static_cast<unsigned char>(bytes.at(at + 12));
        at += 13;
        if ((length != 0 && length != 16) || bytes.size() - at < length)
            return std::nullopt;
        entry.qualifier = bytes.mid(at, length);
        at += length;
        entries.append(entry);
    }
    return entries;
}

} // namespace HX
