#pragma once
// The stateless half of a length-prefixed frame format: how big a header is, what it says,
// and how a complete payload becomes a message.

#include <QByteArrayView>

template <typename Header, typename Message>
class MessageParser {
public:
    virtual ~MessageParser() = default;
    virtual qsizetype headerSize() const = 0;
    virtual Header parseHeader(QByteArrayView bytes) = 0;
    // The payload length the header announces; throws InvalidMessage for one that no real
    // message has, before anything is allocated for it.
    virtual qsizetype payloadSize(const Header& header) = 0;
    virtual Message parseMessage(const Header& header, QByteArrayView payload) = 0;
};
