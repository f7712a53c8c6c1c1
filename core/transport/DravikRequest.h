#pragma once
// The fixed 32-byte request header of the binary request protocol (big-endian on the wire),
// which starts every exchange with the server or a relay over TLS and every request sent
// over the message bus. A plain value.

#include "core/transport/DravikReply.h"

#include <QString>
#include <QtGlobal>

class QDataStream;

class DravikRequest {
public:
    static constexpr int kSize = 32;

    // Magic "Kemu", every other field zero.
    DravikRequest();

    // Writes the 32 bytes (the two after subType as zeros); returns 32, or 0 when the stream
    // failed to take them.
    int toStream(QDataStream& stream) const;
    // Waits until 32 bytes are available on the stream's device, each wait up to 30000 ms
    // (in 1000 ms slices that end on shutdown), then reads them. Returns 32, or 0 when the
    // device closed or a wait saw no new data; nothing is consumed then.
    int fromStream(QDataStream& stream);

    // Code and version copied into the reply, alwaysOne set, the replier's platform filled in.
    void configReply(DravikReply& reply) const;
    bool needsReply2() const;
    DravikReply::REPLY_VERSION getReplyVersion() const;
    // Magic "Kemu", and a download sub-type letter for the download and file-info codes.
    bool isValid() const;
    bool needsWorkerThread() const;
    int getSize() const { return kSize; }
    QString debugString() const;

    quint32 magic;
    quint32 requestCode = 0;
    quint32 versionOrUserId = 0;
    quint8 clientPlatform = 0;
    quint8 subType = 0;
    quint32 param1 = 0;
    quint32 param2 = 0;
    quint32 param3 = 0;
    quint32 param4 = 0;
};
