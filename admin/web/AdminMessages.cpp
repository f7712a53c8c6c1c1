#include "admin/web/AdminMessages.h"

#include "core/transport/GPBUtilities.h"
#include "core/transport/SslSocket.h"
#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <atomic>

namespace {

constexpr int kTimeoutMs = 30000;
std::atomic<unsigned> g_maxAnswerLength{256u * 1024u * 1024u};

void setKey(gpb_server::ObjectKey* message, const ObjectKey& key)
{
    message->set_objectid(key.id);
    message->set_objecttype(key.type);
}

std::string bytesOf(const QByteArray& bytes)
{
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

void setNameComment(gpb_server::ChangePacket& packet, const gpb_server::NameComment& nameComment)
{
    packet.set_name(nameComment.name());
    packet.set_comment(nameComment.comment());
}

void setObjectID(gpb_server::ChangePacket& packet, const ObjectKey& key)
{
    setKey(packet.mutable_objectid(), key);
}

void setParentID(gpb_server::ChangePacket& packet, const ObjectKey& key)
{
    setKey(packet.mutable_parentid(), key);
}

void setFilesetID(gpb_server::ChangePacket& packet, const ObjectKey& key)
{
    setKey(packet.mutable_filesetid(), key);
}

void setFilesetRevision(gpb_server::ChangePacket& packet, const ObjectKey& key)
{
    setKey(packet.mutable_filesetrevision(), key);
}

ObjectKey objectID(const gpb_server::ChangePacket& packet)
{
    return packet.has_objectid() ? ObjectKey(packet.objectid()) : ObjectKey();
}

void setPayload(gpb_server::ChangePacket& packet, const QByteArray& bytes)
{
    packet.set_payload(bytesOf(bytes));
}

void setPayload(gpb_server::ChangePacket& packet, const google::protobuf::Message& message)
{
    setPayload(packet, HX::GPBUtilities::convertToByteArray(message));
}

void setPreviousPayload(gpb_server::ChangePacket& packet, const QByteArray& bytes)
{
    packet.set_previous_payload(bytesOf(bytes));
}

void setPreviousPayload(gpb_server::ChangePacket& packet, const google::protobuf::Message& message)
{
    setPreviousPayload(packet, HX::GPBUtilities::convertToByteArray(message));
}

void setMaxAdminAnswerLength(unsigned bytes)
{
    g_maxAnswerLength.store(bytes);
}

unsigned maxAdminAnswerLength()
{
    return g_maxAnswerLength.load();
}

bool writeToSocket(const gpb_server::AdminRequest& request, const QSharedPointer<HX::SslSocket>& socket)
{
    if (!socket)
        return false;
    return HX::GPBUtilities::writeMessage(request, socket.data(), kTimeoutMs, true);
}

bool readFromSocket(gpb_server::AdminAnswer& answer, const QSharedPointer<HX::SslSocket>& socket)
{
    if (!socket)
        return false;
    // Bounded: an announced length is otherwise buffered whole before the message is parsed.
    return HX::GPBUtilities::readMessageFromDevice(socket.data(), answer, true, socket->ioTimeout(),
                                                   maxAdminAnswerLength())
        == HX::GPBUtilities::MessageRead;
}

bool readFromSocket(gpb_server::AdminRequest& request, QIODevice* device)
{
    if (!device)
        return false;
    return HX::GPBUtilities::readMessageFromDevice(device, request, true, kTimeoutMs, kMaxAdminRequestLength)
        == HX::GPBUtilities::MessageRead;
}

bool writeToSocket(const gpb_server::AdminAnswer& answer, QIODevice* device)
{
    if (!device)
        return false;
    return HX::GPBUtilities::writeMessage(answer, device, kTimeoutMs, false);
}
