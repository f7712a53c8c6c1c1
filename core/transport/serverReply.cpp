/*
 * Moves the fixed 56-byte reply record between memory and a QDataStream. Both stream operators
 * swap bytes on a local copy, so the caller's record stays in host order and keeps its old
 * contents if an exception is thrown.
 */
#include "core/transport/serverReply.h"

#include "core/transport/DravikRequest.h"
#include "core/transport/DravikRequestCodes.h"

#include <QDataStream>
#include <QtEndian>

#include <cstring>
#include <stdexcept>

serverReply::serverReply()
{
    std::memset(words, 0, sizeof(words));
}

serverReply::serverReply(const DravikRequest& request)
    : serverReply()
{
    words[0] = HX::dravik::kMagic;
    words[1] = request.requestCode;
}

void serverReply::hton()
{
    // Swaps in place: on a little-endian host a second call would undo the first, so it must run
    // once per copy.
    for (quint32& word : words)
        word = qToBigEndian(word);
}

void serverReply::ntoh()
{
    for (quint32& word : words)
        word = qFromBigEndian(word);
}

QDataStream& operator<<(QDataStream& stream, const serverReply& reply)
{
    serverReply wire = reply;
    wire.hton();
    const char* bytes = reinterpret_cast<const char*>(wire.words);
    int written = 0;
    // The device may take part of the record: after 20 bytes, the next pass offers the remaining
    // 36 from offset 20.
    while (written < serverReply::kSize) {
        const int n = stream.writeRawData(bytes + written, serverReply::kSize - written);
        // A device that takes nothing would otherwise keep this loop going for ever.
        if (n <= 0)
            throw std::runtime_error("Unable to serialise serverReply to stream");
        written += n;
    }
    return stream;
}

QDataStream& operator>>(QDataStream& stream, serverReply& reply)
{
    serverReply wire;
    if (stream.readRawData(reinterpret_cast<char*>(wire.words), serverReply::kSize) != serverReply::kSize)
        throw std::runtime_error("Unable to read serverReply.");
    wire.ntoh();
    reply = wire;
    return stream;
}
