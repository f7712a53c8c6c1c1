#pragma once
// The older 56-byte reply record of the request protocol: fourteen 32-bit words, network
// order on the wire, host order in memory after ntoh(). Word 0 is the magic, word 1 the
// echoed request code; the others depend on the request.

#include <QtGlobal>

class QDataStream;
class DravikRequest;

class serverReply {
public:
    static constexpr int kWordCount = 14;
    static constexpr int kSize = kWordCount * 4;

    // All zero.
    serverReply();
    // Magic and the request's code, the rest zero.
    explicit serverReply(const DravikRequest& request);

    void hton();
    void ntoh();

    quint32 words[kWordCount];
};

// Writes the 56 bytes in network order; throws std::runtime_error when the device refuses them.
QDataStream& operator<<(QDataStream& stream, const serverReply& reply);
// Reads 56 bytes and converts them to host order; throws std::runtime_error on a short read.
// Does not wait: the caller makes sure the bytes are there.
QDataStream& operator>>(QDataStream& stream, serverReply& reply);
