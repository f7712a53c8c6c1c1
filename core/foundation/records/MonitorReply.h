#pragma once
// Reply header of the local status protocol, 56 bytes, big-endian; an optional payload of
// payloadLength bytes follows it.

#include "core/foundation/records/RecordStream.h"

#include <QDataStream>
#include <QtGlobal>


struct MonitorReply {
    static constexpr qint64 kSize = 56;
    static constexpr quint32 kMagic = HX::records::fourCC("Kemu");

    quint32 magic = 0;
    quint32 requestCode = 0;   // the request being answered
    quint32 zero8 = 0;
    quint32 zero12 = 0;
    quint8 platform = 0;       // one-byte platform code of the answering system
    quint32 payloadLength = 0;
    quint32 zero24 = 0;
    quint32 cookie = 0;        // request bytes 24-27
    quint32 payloadFormat = 0; // request bytes 28-31
    quint32 reserved[5] = {0, 0, 0, 0, 0};

    bool operator==(const MonitorReply&) const = default;
};

// Waits like the request reader, for 56 bytes.
QDataStream& operator>>(QDataStream& stream, MonitorReply& reply);
// Writes the 56 bytes, the pad bytes as zeros.
QDataStream& operator<<(QDataStream& stream, const MonitorReply& reply);
