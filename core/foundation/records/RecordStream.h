#pragma once
// Shared pieces of the legacy big-endian records: four-character codes and the checked
// seeks that keep a QDataStream aligned with the record that follows.

#include <QDataStream>
#include <QtEndian>
#include <QtGlobal>

namespace HX::records {

// A four-character code as the 32-bit value a big-endian read of its bytes gives.
constexpr quint32 fourCC(const char (&code)[5])
{
    return (quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16)
         | (quint32(quint8(code[2])) << 8) | quint32(quint8(code[3]));
}

// The stream's device position, 0 without a device.
qint64 streamPos(const QDataStream& stream);

// Bytes left on the stream's device from its position (0 without a device).
qint64 streamBytesLeft(const QDataStream& stream);

// Moves the stream to `target`, the end of the part of a record its stored sizes describe.
// A target before `minimum` (what was read already) marks the stream ReadCorruptData, a
// target past the device's end marks it ReadPastEnd and leaves it at the end; neither moves
// the stream backwards. Returns whether the stream is still healthy.
bool seekRecordTo(QDataStream& stream, qint64 minimum, qint64 target);

// Sets `status` unless the stream has already failed.
void failStream(QDataStream& stream, QDataStream::Status status);

} // namespace HX::records

#include <array>
#include <cstring>
#include <type_traits>

namespace HX::records {

// The words of a record made only of 32-bit words, copied out and back in.
template <typename Record>
constexpr int wordCount() { return int(sizeof(Record) / 4); }

template <typename Record>
std::array<quint32, sizeof(Record) / 4> wordsOf(const Record& record)
{
    static_assert(std::is_trivially_copyable_v<Record> && sizeof(Record) % 4 == 0);
    std::array<quint32, sizeof(Record) / 4> words;
    std::memcpy(words.data(), &record, sizeof(Record));
    return words;
}

template <typename Record>
void setWords(Record& record, const std::array<quint32, sizeof(Record) / 4>& words)
{
    std::memcpy(static_cast<void*>(&record), words.data(), sizeof(Record));
}

// Swaps every 32-bit word of a record in place (network order <-> host order).
template <typename Record>
void swapWords(Record& record)
{
    auto words = wordsOf(record);
    for (quint32& w : words)
        w = qFromBigEndian(w);
    setWords(record, words);
}

} // namespace HX::records

namespace HX::records {

// Swaps every word of a record except the one at index `keep` (-1: none).
template <typename Record>
void swapWordsExcept(Record& record, int keep)
{
    auto words = wordsOf(record);
    for (int i = 0; i < int(words.size()); ++i)
        if (i != keep)
            words[i] = qFromBigEndian(words[i]);
    setWords(record, words);
}

// Reads a record made only of 32-bit words; a short read leaves zeros.
template <typename Record>
QDataStream& readAllWords(QDataStream& stream, Record& record)
{
    auto words = wordsOf(Record());
    for (quint32& word : words)
        stream >> word;
    setWords(record, words);
    return stream;
}

// Whether a record handled as raw bytes begins with `magic` in file order.
inline bool startsWithMagic(const void* record, const char (&magic)[5])
{
    return std::memcmp(record, magic, 4) == 0;
}

} // namespace HX::records
