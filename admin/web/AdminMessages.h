#pragma once
// The administration connection's messages: filling the object references and payloads of a
// change packet, and writing and reading the framed request and answer (a big-endian u32
// length, then the binary message). The requesting side talks over an HX::SslSocket; the
// serving side over any device. Every function answers true or false; none throws.

#include "admin/ObjectKey.h"

#include <QByteArray>
#include <QSharedPointer>

class QIODevice;

namespace google::protobuf {
class Message;
}
namespace gpb_server {
class AdminAnswer;
class AdminRequest;
class ChangePacket;
class NameComment;
} // namespace gpb_server
namespace HX {
class SslSocket;
}

// Change packets: each changes only the named fields. The name comment's serial is not copied.
void setNameComment(gpb_server::ChangePacket& packet, const gpb_server::NameComment& nameComment);
void setObjectID(gpb_server::ChangePacket& packet, const ObjectKey& key);
void setParentID(gpb_server::ChangePacket& packet, const ObjectKey& key);
void setFilesetID(gpb_server::ChangePacket& packet, const ObjectKey& key);
void setFilesetRevision(gpb_server::ChangePacket& packet, const ObjectKey& key);
// Type 0, id 0 for a packet without an object.
ObjectKey objectID(const gpb_server::ChangePacket& packet);
void setPayload(gpb_server::ChangePacket& packet, const QByteArray& bytes);
void setPayload(gpb_server::ChangePacket& packet, const google::protobuf::Message& message);
void setPreviousPayload(gpb_server::ChangePacket& packet, const QByteArray& bytes);
void setPreviousPayload(gpb_server::ChangePacket& packet, const google::protobuf::Message& message);

// Longest answer body the requesting side reads (default 256 MiB); a longer announcement is
// refused before anything is buffered. Set it before connections are read.
void setMaxAdminAnswerLength(unsigned bytes);
unsigned maxAdminAnswerLength();
// Longest request body the serving side reads.
constexpr unsigned kMaxAdminRequestLength = 1000;

// Requesting side: 30 s for the write; each read wait lasts the socket's I/O time-out.
bool writeToSocket(const gpb_server::AdminRequest& request, const QSharedPointer<HX::SslSocket>& socket);
bool readFromSocket(gpb_server::AdminAnswer& answer, const QSharedPointer<HX::SslSocket>& socket);
// Serving side: 30 s for each wait; a failed answer write is logged.
bool readFromSocket(gpb_server::AdminRequest& request, QIODevice* device);
bool writeToSocket(const gpb_server::AdminAnswer& answer, QIODevice* device);
