/*
 * Puts a binary property list together from single objects. Each add encodes its object at once
 * and stores the bytes; the index it returns is what arrays, dictionaries and the top object refer
 * to. build() then writes the header, the objects in index order, the table of their offsets and
 * the trailer. References are encoded when a container is made, so referenceSize must be set
 * before that. Indexes and counts are written unchecked, which lets a test produce malformed
 * files.
 */
#include "support/BinaryPListBuilder.h"

namespace hxtest {

// Fills from the last byte backwards and drops what does not fit: 0x1234 gives 12 34 in two bytes,
// but 34 in one.
QByteArray bigEndian(std::uint64_t value, int width)
{
    QByteArray bytes(width, '\0');
    for (int i = width - 1; i >= 0; --i) {
        bytes[i] = char(value & 0xFF);
        value >>= 8;
    }
    return bytes;
}

QByteArray BinaryPListBuilder::marker(unsigned kind, std::uint64_t count) const
{
    // The low four bits hold counts up to 14. The value 15 says that the count follows as an
    // integer object: an ASCII text of 3 starts with 53, one of 20 with 5F 10 14.
    if (count < 15)
        return QByteArray(1, char((kind << 4) | unsigned(count)));
    QByteArray bytes(1, char((kind << 4) | 0x0F));
    if (count <= 0xFF)
        return bytes + char(0x10) + bigEndian(count, 1);
    if (count <= 0xFFFF)
        return bytes + char(0x11) + bigEndian(count, 2);
    if (count <= 0xFFFFFFFFu)
        return bytes + char(0x12) + bigEndian(count, 4);
    return bytes + char(0x13) + bigEndian(count, 8);
}

QByteArray BinaryPListBuilder::reference(std::uint64_t index) const
{
    return bigEndian(index, referenceSize);
}

int BinaryPListBuilder::addRaw(const QByteArray& bytes)
{
    m_objects.append(bytes);
    return int(m_objects.size() - 1);
}

int BinaryPListBuilder::addBool(bool value)
{
    return addRaw(QByteArray(1, value ? '\x09' : '\x08'));
}

int BinaryPListBuilder::addInt(std::uint64_t value, int width)
{
    // The nibble is the power of two of the width, so 4 bytes give 2 and the marker 0x12. Any
    // width other than 1, 2 or 4 gets the nibble for 8.
    const int nibble = width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
    return addRaw(QByteArray(1, char(0x10 | nibble)) + bigEndian(value, width));
}

int BinaryPListBuilder::addAscii(const QByteArray& text)
{
    return addRaw(marker(0x5, std::uint64_t(text.size())) + text);
}

int BinaryPListBuilder::addUtf16(const QString& text)
{
    // The count is in UTF-16 units, not bytes; a character outside the basic plane counts as two.
    QByteArray bytes = marker(0x6, std::uint64_t(text.size()));
    for (QChar c : text)
        bytes += bigEndian(c.unicode(), 2);
    return addRaw(bytes);
}

int BinaryPListBuilder::addData(const QByteArray& bytes)
{
    return addRaw(marker(0x4, std::uint64_t(bytes.size())) + bytes);
}

int BinaryPListBuilder::addUid(std::uint64_t value, int width)
{
    // Unlike integers, a UID stores its width minus one: two bytes give the marker 0x81.
    return addRaw(QByteArray(1, char(0x80 | (width - 1))) + bigEndian(value, width));
}

QByteArray BinaryPListBuilder::array(const QList<std::uint64_t>& references) const
{
    QByteArray bytes = marker(0xA, std::uint64_t(references.size()));
    for (auto r : references)
        bytes += reference(r);
    return bytes;
}

QByteArray BinaryPListBuilder::dict(const QList<std::uint64_t>& keys, const QList<std::uint64_t>& values) const
{
    // The count comes from the keys alone. All key references come first, then all value
    // references, not in pairs.
    QByteArray bytes = marker(0xD, std::uint64_t(keys.size()));
    for (auto r : keys)
        bytes += reference(r);
    for (auto r : values)
        bytes += reference(r);
    return bytes;
}

int BinaryPListBuilder::addArray(const QList<std::uint64_t>& references)
{
    return addRaw(array(references));
}

int BinaryPListBuilder::addDict(const QList<std::uint64_t>& keys, const QList<std::uint64_t>& values)
{
    return addRaw(dict(keys, values));
}

QByteArray BinaryPListBuilder::build(std::uint64_t topObject) const
{
    QByteArray data("bplist00");
    QList<std::uint64_t> offsets;
    for (const QByteArray& object : m_objects) {
        // Offsets count from the start of the file, so the first object is at 8, right after the
        // header.
        offsets.append(std::uint64_t(data.size()));
        data += object;
    }
    const std::uint64_t tableOffset = std::uint64_t(data.size());
    int width = offsetSize;
    // The table starts after the last object, so a width that fits its offset fits all the others:
    // a table at 300 needs 2 bytes.
    if (width == 0)
        width = tableOffset <= 0xFF ? 1 : tableOffset <= 0xFFFF ? 2 : 4;
    for (auto offset : offsets)
        data += bigEndian(offset, width);
    // The trailer is always 32 bytes: six zeros, two sizes and three 8-byte numbers. Readers find
    // it from the end of the file.
    data += QByteArray(6, '\0');
    data += char(width);
    data += char(referenceSize);
    data += bigEndian(objectCount == UINT64_MAX ? std::uint64_t(m_objects.size()) : objectCount, 8);
    data += bigEndian(topObject, 8);
    data += bigEndian(offsetTableOffset == UINT64_MAX ? tableOffset : offsetTableOffset, 8);
    return data;
}

} // namespace hxtest
