#include "admin/smartgroup/LegacyVariantReader.h"

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

namespace {

// Qt 4 type numbers of the stream.
enum LegacyType : quint32 {
    Invalid = 0,
    Bool = 1,
    Int = 2,
    UInt = 3,
    LongLong = 4,
    ULongLong = 5,
    Double = 6,
    Char = 7,
    Map = 8,
    List = 9,
    String = 10,
    StringList = 11,
    ByteArray = 12,
    Date = 14,
    Time = 15,
    DateTime = 16,
    Hash = 28,
};

constexpr int kMaxContainerDepth = 16;

QVariant corrupt(QDataStream& stream)
{
    stream.setStatus(QDataStream::ReadCorruptData);
    return {};
}

// Whether count elements of at least minimumBytes each can still be in the stream.
bool countFits(QDataStream& stream, quint32 count, qint64 minimumBytes)
{
    const QIODevice* device = stream.device();
    return device && qint64(count) <= device->bytesAvailable() / minimumBytes;
}

template <typename T>
QVariant readScalar(QDataStream& stream)
{
    T value{};
    stream >> value;
    if (stream.status() != QDataStream::Ok)
        return {};
    return QVariant::fromValue(value);
}

QVariant readVariant(QDataStream& stream, int depth);

template <typename MapType>
QVariant readMap(QDataStream& stream, int depth)
{
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || !countFits(stream, count, 8))
        return corrupt(stream);
    MapType map;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        stream >> key;
        const QVariant value = readVariant(stream, depth + 1);
        if (stream.status() != QDataStream::Ok)
            return {};
        map.insert(key, value);
    }
    return map;
}

QVariant readVariant(QDataStream& stream, int depth)
{
    if (depth > kMaxContainerDepth)
        return corrupt(stream);
    quint32 type = 0;
    stream >> type;
    if (stream.status() != QDataStream::Ok)
        return {};
    switch (type) {
    case Invalid: {
        // Qt 4 wrote an empty string after the invalid type.
        QString ignored;
        stream >> ignored;
        return {};
    }
    case Bool: {
        qint8 value = 0;
        stream >> value;
        return stream.status() == QDataStream::Ok ? QVariant(value != 0) : QVariant();
    }
    case Int:
        return readScalar<qint32>(stream);
    case UInt:
        return readScalar<quint32>(stream);
    case LongLong:
        return readScalar<qint64>(stream);
    case ULongLong:
        return readScalar<quint64>(stream);
    case Double:
        return readScalar<double>(stream);
    case Char:
        return readScalar<QChar>(stream);
    case String:
        return readScalar<QString>(stream);
    case ByteArray:
        return readScalar<QByteArray>(stream);
    case Date:
        return readScalar<QDate>(stream);
    case Time:
        return readScalar<QTime>(stream);
    case DateTime:
        return readScalar<QDateTime>(stream);
    case StringList: {
        quint32 count = 0;
        stream >> count;
        if (stream.status() != QDataStream::Ok || !countFits(stream, count, 4))
            return corrupt(stream);
        QStringList list;
        list.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            QString text;
            stream >> text;
            if (stream.status() != QDataStream::Ok)
                return {};
            list.append(text);
        }
        return list;
    }
    case List: {
        quint32 count = 0;
        stream >> count;
        if (stream.status() != QDataStream::Ok || !countFits(stream, count, 4))
            return corrupt(stream);
        QVariantList list;
        list.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            QVariant value = readVariant(stream, depth + 1);
            if (stream.status() != QDataStream::Ok)
                return {};
            list.append(std::move(value));
        }
        return list;
    }
    case Map:
        return readMap<QVariantMap>(stream, depth);
    case Hash:
        return readMap<QVariantHash>(stream, depth);
    default:
        return corrupt(stream);
    }
}

} // namespace

QVariant readLegacyVariant(QDataStream& stream)
{
    return readVariant(stream, 0);
}
