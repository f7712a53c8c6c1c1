/*
 * Moves JSON frames between a portal socket and gpb_kiosk::MsgWrapper objects. Reading loops over
 * the buffered bytes: the length prefix is peeked and held against the limit, then the
 * GPBUtilities reader takes the frame, and its status decides between the message handler, the
 * unreadable handler and a return. Writing goes the other way: sendMessage looks up the message
 * type and body field in Envelope, fills a wrapper and passes it to sendMessageImpl. Nothing is
 * remembered between calls, since a partial frame waits in the socket's own buffer.
 */
#include "QtClient/kiosk/KioskSocketUtil.h"

#include "core/foundation/Logger.h"
#include "core/transport/GPBUtilities.h"

#include <QTcpSocket>
#include <QtEndian>

namespace HX::KioskSocketUtil {
namespace {

// Ties a body type to its MsgType value and its field in the wrapper. The primary template has no
// definition, so sending a type without a line below fails to build instead of going out under a
// wrong type.
template <typename T>
struct Envelope;

#define HX_KIOSK_ENVELOPE(Type, number, field)                                                                       \
    template <>                                                                                                        \
    struct Envelope<gpb_kiosk::Type> {                                                                                 \
        static constexpr gpb_kiosk::MsgType type = gpb_kiosk::number;                                                  \
        static gpb_kiosk::Type* body(gpb_kiosk::MsgWrapper& wrapper) { return wrapper.mutable_##field(); }            \
    };

HX_KIOSK_ENVELOPE(ControllerState, controllerState, controllerstate)
HX_KIOSK_ENVELOPE(GeoLocationReq, geoLocationReq, geolocationreq)
HX_KIOSK_ENVELOPE(StartTvSessionRequest, startTvSessionRequest, starttvsessionreq)
HX_KIOSK_ENVELOPE(GetUserNotificationsResp, getUserNotificationsResp, getusernotificationsresp)
HX_KIOSK_ENVELOPE(NewUserNotifications, newUserNotifications, newusernotifications)
HX_KIOSK_ENVELOPE(ClientStatusResp, clientStatusResp, clientstatusresp)
HX_KIOSK_ENVELOPE(VerifyResp, verifyResp, verifyresp)
HX_KIOSK_ENVELOPE(HttpGetResp, httpGetResp, httpgetresp)

#undef HX_KIOSK_ENVELOPE

} // namespace

std::optional<quint32> announcedLength(QTcpSocket& socket)
{
    uchar prefix[4];
    // Peeked, not read, because the frame reader needs the prefix again. The bytes 00 00 01 00
    // give 256.
    if (socket.bytesAvailable() < 4 || socket.peek(reinterpret_cast<char*>(prefix), 4) != 4)
        return std::nullopt;
    return qFromBigEndian<quint32>(prefix);
}

bool readMessages(QTcpSocket& socket, const MessageHandler& handler, quint32 maxLength)
{
    return readMessages(socket, ReadHandlers{handler, {}, {}, {}}, maxLength);
}

bool readMessages(QTcpSocket& socket, const ReadHandlers& handlers, quint32 maxLength)
{
    for (;;) {
        // Asked before the first frame too, so a stop that already holds leaves the whole buffer
        // untouched.
        if (handlers.stop && handlers.stop())
            return true;
        const std::optional<quint32> length = announcedLength(socket);
        if (!length)
            return true;
        // Must come before the reader is called, so that nothing of an oversized frame is
        // consumed. A length equal to maxLength still passes.
        if (*length > maxLength) {
            if (handlers.tooLong) {
                handlers.tooLong(*length);
                return false;
            }
            LOG_FATAL("KioskSocketUtil: the portal announced a frame of %1 bytes (at most %2 are taken), dropping "
                      "the connection",
                      *length, maxLength);
            return false;
        }
        gpb_kiosk::MsgWrapper message;
        // Shows after a failed read whether the reader took anything: 120 bytes before and 40
        // after mean the bad frame is gone and the loop goes on, while 120 both times returns
        // false.
        const qint64 before = socket.bytesAvailable();
        const GPBUtilities::ReadStatus status =
            GPBUtilities::readJsonMessageFromDevice(&socket, message, false, 30000, maxLength);
        // The prefix is in but the frame is not complete. True means the connection is still good;
        // a later call starts at the same prefix.
        if (status == GPBUtilities::NotEnoughData)
            return true;
        if (status == GPBUtilities::MessageRead) {
            handlers.message(message);
            continue;
        }
        if (handlers.unreadable)
            handlers.unreadable(int(status));
        else
            LOG_FATAL("Error while reading request from kiosk, status = %1", int(status));
        // A refusal that consumed nothing would be met again and again.
        if (socket.bytesAvailable() == before)
            return false;
    }
}

bool sendMessageImpl(QTcpSocket& socket, const gpb_kiosk::MsgWrapper& message)
{
    return GPBUtilities::writeJsonMessageNoWait(message, &socket);
}

template <typename T>
bool sendMessage(QTcpSocket& socket, const T& body)
{
    gpb_kiosk::MsgWrapper wrapper;
    wrapper.set_msgtype(Envelope<T>::type);
    *Envelope<T>::body(wrapper) = body;
    if (sendMessageImpl(socket, wrapper))
        return true;
    LOG_FATAL("KioskSocketUtil: Failed to write message: msgType=%1, error=%2", int(Envelope<T>::type),
              socket.errorString());
    return false;
}

// The template's body is in this .cpp, so a type sent from elsewhere needs a line here as well as
// its Envelope; without it the caller compiles but does not link.
template bool sendMessage(QTcpSocket&, const gpb_kiosk::ControllerState&);
template bool sendMessage(QTcpSocket&, const gpb_kiosk::GeoLocationReq&);
template bool sendMessage(QTcpSocket&, const gpb_kiosk::StartTvSessionRequest&);
template bool sendMessage(QTcpSocket&, const gpb_kiosk::GetUserNotificationsResp&);
template bool sendMessage(QTcpSocket&, const gpb_kiosk::NewUserNotifications&);
template bool sendMessage(QTcpSocket&, const gpb_kiosk::ClientStatusResp&);
template bool sendMessage(QTcpSocket&, const gpb_kiosk::VerifyResp&);
template bool sendMessage(QTcpSocket&, const gpb_kiosk::HttpGetResp&);

} // namespace HX::KioskSocketUtil
