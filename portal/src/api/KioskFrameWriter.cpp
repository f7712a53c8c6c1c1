/*
 * Turns an envelope into bytes in three chained steps: compact JSON, length prefix, device write.
 * The length counts the payload alone, without its own four bytes.
 */
#include "portal/src/api/KioskFrameWriter.h"

#include <QJsonDocument>
#include <QtEndian>

namespace KioskFrameWriter {

QByteArray encode(const MsgWrapper& wrapper)
{
    return QJsonDocument(wrapper.toJson()).toJson(QJsonDocument::Compact);
}

QByteArray frame(const QByteArray& payload)
{
    QByteArray out(4, Qt::Uninitialized);
    // Fills all four uninitialized bytes; a 300-byte payload gives 00 00 01 2C.
    qToBigEndian<quint32>(quint32(payload.size()), out.data());
    out.append(payload);
    return out;
}

bool write(QIODevice& device, const MsgWrapper& wrapper)
{
    const QByteArray bytes = frame(encode(wrapper));
    return device.write(bytes) == bytes.size();
}

} // namespace KioskFrameWriter
