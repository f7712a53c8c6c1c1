#pragma once
// Request header of the local status protocol, 52 bytes, big-endian; an optional payload of
// payloadLength bytes follows it.

#include "core/foundation/records/RecordStream.h"

#include <QDataStream>
#include <QtGlobal>

struct MonitorRequest {
    static constexpr qint64 kSize = 52;
    static constexpr quint32 kMagic = HX::records::fourCC("Kemu"); // no reply without it
    static constexpr quint32 kFormatJson = 1;                       // any other value: miniXML

    quint32 magic = 0;
    quint32 requestCode = 0;   // four ASCII characters, "HxMG", "HxGP", ...
    quint32 unused8 = 0;
    quint8 unused12 = 0;
    quint32 payloadLength = 0;
    quint32 parameter = 0;     // four ASCII characters ("VERI" with "HxEX")
    quint32 cookie = 0;        // returned in the reply at offset 28
    quint32 payloadFormat = 0; // returned in the reply at offset 32
    quint32 unused32[5] = {0, 0, 0, 0, 0};

    bool operator==(const MonitorRequest&) const = default;
};

// On a socket with fewer than 52 bytes buffered, waits for them (see waitForMonitorBytes);
// when they do not come, the fields not read are 0 and the stream reports ReadPastEnd.
QDataStream& operator>>(QDataStream& stream, MonitorRequest& request);
// Writes the 52 bytes, the three pad bytes as zeros.
QDataStream& operator<<(QDataStream& stream, const MonitorRequest& request);
