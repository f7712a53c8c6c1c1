#pragma once
// Frames of the portal link: a 4-byte big-endian length, then the UTF-8 JSON text of one
// gpb_kiosk::MsgWrapper. Written indented with JSON field names and enum names; read with
// any text the protobuf JSON mapping accepts, unknown fields ignored. Stateless; called only
// in the portal listener thread that owns the socket, and never blocks it: reads take what is
// buffered, writes only queue the bytes.

#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include <QtGlobal>

#include <functional>
#include <optional>

class QTcpSocket;

namespace HX::KioskSocketUtil {

// The longest frame a portal may announce. The stream cannot be resynchronised past a frame it
// will not take, so a connection that announces a longer one is given up.
constexpr quint32 kMaxFrameLength = 16u * 1024u * 1024u;

using MessageHandler = std::function<void(const gpb_kiosk::MsgWrapper&)>;

// The length the frame at the start of the socket's buffer announces; none while fewer than 4
// bytes are buffered.
std::optional<quint32> announcedLength(QTcpSocket& socket);

// Calls handler once per complete frame buffered on the socket, in arrival order; a partial
// frame stays buffered for the next call. A frame whose JSON does not convert is dropped with a
// FATAL line. False when the peer announced a frame over maxLength: the caller must drop the
// connection (nothing of that frame was consumed).
bool readMessages(QTcpSocket& socket, const MessageHandler& handler, quint32 maxLength = kMaxFrameLength);

struct ReadHandlers {
    MessageHandler message;
    // A frame whose JSON does not convert (its bytes consumed), told in place of the FATAL
    // line, with the reader's status.
    std::function<void(int status)> unreadable;
    // A frame announced longer than maxLength, told in place of the FATAL line.
    std::function<void(quint32 length)> tooLong;
    // Asked after each frame: true ends this call there, the frames after it left buffered.
    std::function<bool()> stop;
};
// The same, with the caller's handling of unreadable frames and a way to stop early.
bool readMessages(QTcpSocket& socket, const ReadHandlers& handlers, quint32 maxLength = kMaxFrameLength);

// Queues one frame; true when the whole frame was handed to the socket.
bool sendMessageImpl(QTcpSocket& socket, const gpb_kiosk::MsgWrapper& message);

// An envelope of the body's type carrying a copy of body. Defined for the messages the daemon
// sends: ControllerState, GeoLocationReq, StartTvSessionRequest, GetUserNotificationsResp,
// NewUserNotifications, ClientStatusResp, VerifyResp and HttpGetResp.
template <typename T>
bool sendMessage(QTcpSocket& socket, const T& body);

} // namespace HX::KioskSocketUtil
