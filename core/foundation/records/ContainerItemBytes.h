#pragma once
// Shared checks of the container's file and folder records: a fixed part, the name and the
// security descriptor, inside a stored record size.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <cstring>

namespace HX::records {

// Copies the fixed part of `Record` out of `bytes` and converts it; checks the stored sizes.
template <typename Record, typename Convert>
bool containerItemFromBytes(QByteArrayView bytes, Record& out, QByteArray* name,
                            QByteArray* descriptor, Convert ntoh)
{
    if (bytes.size() < qsizetype(Record::kFixedSize))
        return false;
    Record r;
    std::memcpy(static_cast<void*>(&r), bytes.data(), Record::kFixedSize);
    ntoh(r);
    const qint64 parts = qint64(Record::kFixedSize) + r.nameLength + r.securityDescriptorLength;
    if (qint64(r.recordSize) < parts || qint64(r.recordSize) > bytes.size())
        return false;
    if (name)
        *name = QByteArray(bytes.data() + Record::kFixedSize, r.nameLength);
    if (descriptor)
        *descriptor = QByteArray(bytes.data() + Record::kFixedSize + r.nameLength, r.securityDescriptorLength);
    out = r;
    return true;
}

template <typename Record, typename Convert>
QByteArray containerItemToBytes(const Record& record, const QByteArray& name,
                                const QByteArray& descriptor, Convert hton)
{
    Record r = record;
    hton(r);
    QByteArray out(reinterpret_cast<const char*>(&r), Record::kFixedSize);
    out += name;
    out += descriptor;
    if (out.size() < qsizetype(record.recordSize))
        out.append(qsizetype(record.recordSize) - out.size(), '\0');
    return out;
}

} // namespace HX::records
