#pragma once
// Protobuf messages as frames on a Qt device (a big-endian u32 length, then the message's
// binary form or its JSON text), plain conversions between messages and bytes, and field
// reflection for display. All static and stateless: call from any thread on a device that
// thread owns. Every blocking wait is bounded by its time-out, runs in 1000 ms slices and
// ends when shutdown is requested.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <limits>
#include <string>

class QDataStream;
class QIODevice;
class QTcpSocket;

namespace google::protobuf {
class Message;
class Reflection;
class FieldDescriptor;
} // namespace google::protobuf

namespace HX {

class GPBUtilities {
public:
    using Message = google::protobuf::Message;

    enum ReadStatus {
        NotEnoughData = 0, // fewer than 4 or N + 4 bytes available; nothing consumed
        MessageRead = 1,   // exactly N + 4 bytes consumed and parsed
        ReadError = 2,     // N over the maximum (nothing consumed) or unparsable (N + 4 consumed)
    };

    static constexpr unsigned kNoMaxSize = std::numeric_limits<unsigned>::max();
    // Longest frame body: the available-byte count it is compared with is a signed 32-bit
    // figure, so longer announcements are refused whatever the caller's maximum.
    static constexpr unsigned kMaxFrameLength = 2147483643u;

    // Binary frame; waits up to timeoutMs until the device has written it. A message lacking
    // a required field, or a closed device, gives false and nothing is written.
    static bool writeMessage(const Message& message, QIODevice* device, int timeoutMs, bool quiet);
    static bool writeMessageNoWait(const Message& message, QIODevice* device);
    // JSON frame (indented, JSON field names, enums by name); the same refusals.
    static bool writeJsonMessageNoWait(const Message& message, QIODevice* device);

    // The binary form; empty for a null pointer or an empty message. Required fields are not checked.
    static QByteArray convertToByteArray(const Message& message);
    static QByteArray convertToByteArray(const Message* message);

    // One frame; `wait` waits up to timeoutMs per wait for the length and then for the body.
    static ReadStatus readMessageFromDevice(QIODevice* device, Message& message, bool wait, int timeoutMs,
                                            unsigned maxSize);
    // The body is read whole and parsed as JSON; unknown fields are ignored, a missing required
    // field fails the read.
    static ReadStatus readJsonMessageFromDevice(QIODevice* device, Message& message, bool wait, int timeoutMs,
                                                unsigned maxSize);

    // Parses exactly the next `size` bytes of the device (all of them consumed, also on failure).
    static bool parseMessage(Message& message, QIODevice* device, unsigned size);
    static bool parseMessage(Message& message, const QByteArray& bytes);
    static bool parseMessage(Message& message, const std::string& bytes);
    static bool parseMessage(Message& message, const char* data, unsigned size);

    // Fills the message from JSON text, ignoring unknown fields. Silent: a failure leaves the
    // message as far as it got, and missing required fields are tolerated.
    static void convertFromJson(Message* message, const QByteArray& json);

    // Reflection for display (administration side).
    static QString fieldName(const Message& message, int number);
    // (field name, display name) in declaration order; repeated fields only when asked for.
    static QList<QPair<QString, QString>> fieldList(const Message& message, bool includeRepeated);
    static QString displayName(const google::protobuf::FieldDescriptor* field);
    static QString displayName(const Message& message, const QString& fieldName);
    static QVariant valueFromField(const google::protobuf::Reflection* reflection, const Message& message,
                                   const google::protobuf::FieldDescriptor* field);
    // Repeated fields other than uint32 lists, enums and messages are left unchanged.
    static void setFieldValue(const google::protobuf::Reflection* reflection, Message* message,
                              const google::protobuf::FieldDescriptor* field, QVariant value);
    static QVariantMap variantMapFromMessage(const Message& message);
    static QString addCaps(const QString& text);
    static QString underscoresToSpaces(const QString& text);
};

// Writes a frame around `bytes`; with `wait`, waits up to timeoutMs until it has gone out.
bool writeByteArrayImpl(const QByteArray& bytes, QIODevice* device, int timeoutMs, bool wait, bool quiet);

// The shared first step of the framed reads: on MessageRead the 4 length bytes have been
// consumed, `length` holds N and N bytes are available.
GPBUtilities::ReadStatus prepareReadMessageFromDevice(QIODevice* device, bool wait, int timeoutMs,
                                                      unsigned& length, unsigned maxSize);

} // namespace HX

// Size as a 32-bit value in the stream's byte order, then the bytes; throws std::runtime_error
// when the device does not take them all.
QDataStream& operator<<(QDataStream& stream, const google::protobuf::Message& message);
// One binary frame, waiting up to 30000 ms per wait, no size limit; throws std::runtime_error
// unless a message was read.
QTcpSocket& operator>>(QTcpSocket& socket, google::protobuf::Message& message);
