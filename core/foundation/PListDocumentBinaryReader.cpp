#include "core/foundation/PListDocumentBinaryReader.h"

#include "core/foundation/VariantTools.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QVariant>
#include <QVariantList>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr qsizetype kTrailerSize = 32;
// Bounds for hostile input: nesting, and the number of values a reader of the result
// would walk when shared objects are counted once per reference.
constexpr int kMaxDepth = 256;
constexpr std::uint64_t kMaxExpandedValues = std::uint64_t(1) << 22;

class BinaryReader {
public:
    explicit BinaryReader(const QByteArray& data) : m_data(data) {}

    std::optional<QVariant> read();

private:
    enum class State : std::uint8_t { Unread, Reading, Done };

    struct Object {
        State state = State::Unread;
        QVariant value;
        // Values below this object, counting shared objects once per reference.
        std::uint64_t expandedSize = 1;
    };

    bool readUnsigned(std::uint64_t position, int width, std::uint64_t& out) const;
    bool readCount(std::uint64_t& position, unsigned nibble, std::uint64_t& count) const;
    bool fits(std::uint64_t position, std::uint64_t items, std::uint64_t itemSize) const;
    // False when the whole document must be refused (too deep or too large).
    bool readObject(std::uint64_t index, int depth, QVariant& out, std::uint64_t& expanded);
    bool decode(std::uint64_t position, int depth, QVariant& out, std::uint64_t& expanded);
    // The kinds of object; a scalar that cannot be read is no value.
    QVariant integer(std::uint64_t position, unsigned nibble) const;
    QVariant real(std::uint64_t position, unsigned nibble) const;
    QVariant date(std::uint64_t position, unsigned marker) const;
    QVariant bytesOrText(std::uint64_t position, unsigned kind, unsigned nibble) const;
    QVariant uid(std::uint64_t position, unsigned nibble) const;
    bool readArray(std::uint64_t position, unsigned nibble, int depth, QVariant& out, std::uint64_t& expanded);
    bool readDict(std::uint64_t position, unsigned nibble, int depth, QVariant& out, std::uint64_t& expanded);
    bool readReferences(std::uint64_t position, std::uint64_t count, std::vector<std::uint64_t>& out) const;
    QVariant sixteenByteInteger(std::uint64_t position) const;

    const QByteArray& m_data;
    std::uint64_t m_end = 0;   // objects and the offset table lie before the trailer
    int m_offsetSize = 0;
    int m_referenceSize = 0;
    std::uint64_t m_objectCount = 0;
    std::uint64_t m_offsetTable = 0;
    std::vector<Object> m_objects;
};

bool BinaryReader::readUnsigned(std::uint64_t position, int width, std::uint64_t& out) const
{
    if (!fits(position, 1, std::uint64_t(width)))
        return false;
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | static_cast<unsigned char>(m_data[qsizetype(position) + i]);
    out = value;
    return true;
}

bool BinaryReader::fits(std::uint64_t position, std::uint64_t items, std::uint64_t itemSize) const
{
    if (position > m_end)
        return false;
    const std::uint64_t room = m_end - position;
    return itemSize == 0 || items <= room / itemSize;
}

bool BinaryReader::readCount(std::uint64_t& position, unsigned nibble, std::uint64_t& count) const
{
    if (nibble != 0x0F) {
        count = nibble;
        return true;
    }
    std::uint64_t marker = 0;
    if (!readUnsigned(position, 1, marker) || (marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
        return false;
    const int width = 1 << (marker & 0x0F);
    if (!readUnsigned(position + 1, width, count))
        return false;
    position += 1 + std::uint64_t(width);
    return true;
}

bool BinaryReader::readReferences(std::uint64_t position, std::uint64_t count,
                                  std::vector<std::uint64_t>& out) const
{
    if (!fits(position, count, std::uint64_t(m_referenceSize)))
        return false;
    out.resize(count);
    for (std::uint64_t i = 0; i < count; ++i)
        readUnsigned(position + i * std::uint64_t(m_referenceSize), m_referenceSize, out[i]);
    return true;
}

// Writers use sixteen bytes (a signed 128-bit number) for values from 2^63 to 2^64-1. Those,
// and negative values that fit in 64 bits, are kept; anything wider reads as no value.
QVariant BinaryReader::sixteenByteInteger(std::uint64_t position) const
{
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    if (!readUnsigned(position, 8, high) || !readUnsigned(position + 8, 8, low))
        return {};
    if (high == 0)
        return low <= std::uint64_t(std::numeric_limits<qlonglong>::max()) ? QVariant(qlonglong(low))
                                                                         : QVariant(qulonglong(low));
    if (high == std::numeric_limits<std::uint64_t>::max() && (low >> 63) != 0)
        return qlonglong(low);
    return {};
}

bool BinaryReader::readObject(std::uint64_t index, int depth, QVariant& out, std::uint64_t& expanded)
{
    out = QVariant();
    expanded = 1;
    if (index >= m_objectCount)
        return true;    // a dangling reference reads as no value
    Object& object = m_objects[index];
    if (object.state == State::Done) {
        out = object.value;
        expanded = object.expandedSize;
        return true;
    }
    if (object.state == State::Reading)
        return true;    // a cycle: the reference reads as no value
    if (depth > kMaxDepth)
        return false;

    std::uint64_t position = 0;
    if (!readUnsigned(m_offsetTable + index * std::uint64_t(m_offsetSize), m_offsetSize, position))
        return true;
    object.state = State::Reading;
    QVariant value;
    std::uint64_t size = 1;
    const bool ok = decode(position, depth, value, size);
    // m_objects does not grow while reading, so the reference is still valid.
    object.state = State::Done;
    object.value = value;
    object.expandedSize = size;
    out = value;
    expanded = size;
    return ok;
}

// Dates count seconds from 2001-01-01 00:00:00 UTC; beyond what QDateTime can hold (or not
// a number) the date is invalid, which leaves a dictionary entry out like any null value.
QDateTime dateFromReferenceSeconds(double seconds)
{
    constexpr double kLimitSeconds = 1e14; // about three million years either way
    if (!std::isfinite(seconds) || std::fabs(seconds) > kLimitSeconds)
        return {};
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return reference.addMSecs(std::llround(seconds * 1000.0));
}

QString keyText(const QVariant& key)
{
    QString text = key.toString();
    if (text.startsWith(QLatin1String("<string>")))
        text = text.mid(8, text.size() - 18);
    return text;
}

// One, two, four or eight bytes, big-endian, or sixteen; other widths read as no value.
QVariant BinaryReader::integer(std::uint64_t position, unsigned nibble) const
{
    if (nibble == 4)
        return sixteenByteInteger(position);
    if (nibble > 3)
        return {};
    std::uint64_t number = 0;
    if (!readUnsigned(position, 1 << nibble, number))
        return {};
    if (nibble <= 1)
        return int(number);
    if (nibble == 2)
        return uint(number);
    return qlonglong(number);    // eight bytes: two's complement
}

// Reals of four or eight bytes, IEEE 754 big-endian.
QVariant BinaryReader::real(std::uint64_t position, unsigned nibble) const
{
    std::uint64_t bits = 0;
    if (nibble == 2 && readUnsigned(position, 4, bits))
        return double(std::bit_cast<float>(std::uint32_t(bits)));
    if (nibble == 3 && readUnsigned(position, 8, bits))
        return std::bit_cast<double>(bits);
    return {};
}

QVariant BinaryReader::date(std::uint64_t position, unsigned marker) const
{
    std::uint64_t bits = 0;
    if (marker == 0x33 && readUnsigned(position, 8, bits))
        return dateFromReferenceSeconds(std::bit_cast<double>(bits));
    return {};
}

// Data (0x4), ASCII (0x5) and UTF-16 big-endian text (0x6).
QVariant BinaryReader::bytesOrText(std::uint64_t position, unsigned kind, unsigned nibble) const
{
    std::uint64_t count = 0;
    if (!readCount(position, nibble, count))
        return {};
    const std::uint64_t unitSize = kind == 0x6 ? 2 : 1;
    if (!fits(position, count, unitSize))
        return {};
    const char* bytes = m_data.constData() + position;
    if (count == 0) {
        // Null, not merely empty: such dictionary entries are left out.
        return kind == 0x4 ? QVariant(QByteArray()) : QVariant(QString());
    }
    if (kind == 0x4)
        return QByteArray(bytes, qsizetype(count));
    if (kind == 0x5)
        return QString::fromUtf8(bytes, qsizetype(count));
    QString text(qsizetype(count), Qt::Uninitialized);
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto high = static_cast<unsigned char>(bytes[2 * i]);
        const auto low = static_cast<unsigned char>(bytes[2 * i + 1]);
        text[qsizetype(i)] = QChar(char16_t((high << 8) | low));
    }
    return text;
}

QVariant BinaryReader::uid(std::uint64_t position, unsigned nibble) const
{
    const int width = int(nibble) + 1;
    if (width > 4)
        return {};
    std::uint64_t number = 0;
    if (!readUnsigned(position, width, number))
        return {};
    if (width <= 2)
        return int(number);
    if (width == 3)
        return uint(number);
    return qulonglong(number);
}

bool BinaryReader::readArray(std::uint64_t position, unsigned nibble, int depth, QVariant& out,
                             std::uint64_t& expanded)
{
    std::uint64_t count = 0;
    std::vector<std::uint64_t> references;
    if (!readCount(position, nibble, count) || !readReferences(position, count, references))
        return true;
    QVariantList list;
    list.reserve(qsizetype(count));
    for (std::uint64_t reference : references) {
        QVariant item;
        std::uint64_t size = 1;
        if (!readObject(reference, depth + 1, item, size))
            return false;
        expanded += size;
        if (expanded > kMaxExpandedValues)
            return false;
        list.append(item);
    }
    out = list;
    return true;
}

// Entries whose value is null are left out.
bool BinaryReader::readDict(std::uint64_t position, unsigned nibble, int depth, QVariant& out,
                            std::uint64_t& expanded)
{
    std::uint64_t count = 0;
    std::vector<std::uint64_t> keys;
    std::vector<std::uint64_t> values;
    if (!readCount(position, nibble, count) || !readReferences(position, count, keys))
        return true;
    if (!readReferences(position + count * std::uint64_t(m_referenceSize), count, values))
        return true;
    QVariantMap map;
    for (std::uint64_t i = 0; i < count; ++i) {
        QVariant key;
        QVariant value;
        std::uint64_t keySize = 1;
        std::uint64_t valueSize = 1;
        if (!readObject(keys[i], depth + 1, key, keySize) || !readObject(values[i], depth + 1, value, valueSize))
            return false;
        if (isVariantNull(value))
            continue;
        expanded += keySize + valueSize;
        if (expanded > kMaxExpandedValues)
            return false;
        map.insert(keyText(key), value);
    }
    out = map;
    return true;
}

bool BinaryReader::decode(std::uint64_t position, int depth, QVariant& out, std::uint64_t& expanded)
{
    std::uint64_t markerValue = 0;
    if (!readUnsigned(position, 1, markerValue))
        return true;
    const unsigned marker = unsigned(markerValue);
    const unsigned kind = marker >> 4;
    const unsigned nibble = marker & 0x0F;
    ++position;

    switch (kind) {
    case 0x0:
        if (marker == 0x08)
            out = false;
        else if (marker == 0x09)
            out = true;
        return true;
    case 0x1:
        out = integer(position, nibble);
        return true;
    case 0x2:
        out = real(position, nibble);
        return true;
    case 0x3:
        out = date(position, marker);
        return true;
    case 0x4:
    case 0x5:
    case 0x6:
        out = bytesOrText(position, kind, nibble);
        return true;
    case 0x8:
        out = uid(position, nibble);
        return true;
    case 0xA:
        return readArray(position, nibble, depth, out, expanded);
    case 0xD:
        return readDict(position, nibble, depth, out, expanded);
    default:
        // Sets and the unused kinds are not read.
        return true;
    }
}

std::optional<QVariant> BinaryReader::read()
{
    const auto size = std::uint64_t(m_data.size());
    if (size < std::uint64_t(kTrailerSize))
        return std::nullopt;
    const std::uint64_t trailer = size - std::uint64_t(kTrailerSize);
    m_end = size;
    std::uint64_t offsetSize = 0;
    std::uint64_t referenceSize = 0;
    std::uint64_t topObject = 0;
    readUnsigned(trailer + 6, 1, offsetSize);
    readUnsigned(trailer + 7, 1, referenceSize);
    // Only the low 32 bits of the three 64-bit trailer fields count.
    readUnsigned(trailer + 12, 4, m_objectCount);
    readUnsigned(trailer + 20, 4, topObject);
    readUnsigned(trailer + 28, 4, m_offsetTable);
    m_end = trailer;

    auto validWidth = [](std::uint64_t width) { return width == 1 || width == 2 || width == 4; };
    if (!validWidth(offsetSize) || !validWidth(referenceSize))
        return std::nullopt;
    m_offsetSize = int(offsetSize);
    m_referenceSize = int(referenceSize);
    if (!fits(m_offsetTable, m_objectCount, offsetSize) || topObject >= m_objectCount)
        return std::nullopt;
    m_objects.resize(m_objectCount);

    QVariant root;
    std::uint64_t expanded = 1;
    if (!readObject(topObject, 0, root, expanded))
        return std::nullopt;
    return root;
}

} // namespace

namespace PListBinary {

std::optional<QVariant> readRoot(const QByteArray& data)
{
    BinaryReader reader(data);
    return reader.read();
}

QVariantMap readDocument(const QByteArray& data)
{
    const std::optional<QVariant> root = readRoot(data);
    if (!root || root->typeId() != QMetaType::QVariantMap)
        return {};
    return root->toMap();
}

} // namespace PListBinary
