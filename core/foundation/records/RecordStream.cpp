#include "core/foundation/records/RecordStream.h"

#include <QIODevice>

namespace HX::records {

qint64 streamPos(const QDataStream& stream)
{
    return stream.device() ? stream.device()->pos() : 0;
}

qint64 streamBytesLeft(const QDataStream& stream)
{
    QIODevice* device = stream.device();
    if (!device)
        return 0;
    if (device->isSequential())
        return device->bytesAvailable();
    return qMax<qint64>(0, device->size() - device->pos());
}

void failStream(QDataStream& stream, QDataStream::Status status)
{
    if (stream.status() == QDataStream::Ok)
        stream.setStatus(status);
}

bool seekRecordTo(QDataStream& stream, qint64 minimum, qint64 target)
{
    QIODevice* device = stream.device();
    if (!device || stream.status() != QDataStream::Ok)
        return false;
    if (target < minimum) {
        failStream(stream, QDataStream::ReadCorruptData);
        return false;
    }
    if (device->isSequential()) {
        // Only forward skips are possible on a pipe or socket.
        const qint64 skip = target - device->pos();
        if (skip > 0 && device->skip(skip) != skip) {
            failStream(stream, QDataStream::ReadPastEnd);
            return false;
        }
        return true;
    }
    if (target > device->size()) {
        device->seek(device->size());
        failStream(stream, QDataStream::ReadPastEnd);
        return false;
    }
    if (!device->seek(target)) {
        failStream(stream, QDataStream::ReadPastEnd);
        return false;
    }
    return true;
}

} // namespace HX::records
