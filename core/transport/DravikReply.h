#pragma once
// The fixed reply header of the binary request protocol: 20 bytes in reply version 1, 44 in
// version 2, big-endian on the wire. A plain value; the reply version is kept in memory only
// and decides how many bytes are read and written, so it must be set before either.

#include <QtGlobal>

class QDataStream;
class DravikRequest;

class DravikReply {
public:
    enum REPLY_VERSION : int {
        REPLY_VERSION_NONE = 0, // not chosen yet: the request's configReply picks it
        REPLY_VERSION_1 = 1,
        REPLY_VERSION_2 = 2,
    };

    static constexpr int v1Size_ = 20;
    static constexpr int v2Size_ = 44;

    // Magic set, every other field zero.
    explicit DravikReply(REPLY_VERSION version);
    // Magic set, then configured for the request (code, version, replier platform).
    explicit DravikReply(const DravikRequest& request);

    // Corrects the stored version for the codes whose reply size is fixed ("dLAF", "dlFI",
    // "gFIN" are 2; "dlFi", "gFIn" are 1); any other code keeps the stored one.
    REPLY_VERSION getReplyVersion() const;
    void setReplyVersion(REPLY_VERSION version) { replyVersion = version; }

    // Writes the header in wire order; returns 20 for version 1 and 44 otherwise, or 0 when
    // the stream failed to take the bytes.
    int toStream(QDataStream& stream) const;
    // Waits (bounded, see DravikRequest::fromStream) for the whole header, then reads it.
    // Returns 20 or 44, or 0 when the device closed or a wait ran out; nothing is consumed
    // then. Neither magic nor code is checked.
    int fromStream(QDataStream& stream);

    // Bytes this header takes on the wire for its version.
    int wireSize() const { return replyVersion == REPLY_VERSION_1 ? v1Size_ : v2Size_; }

    quint32 magic;
    quint32 requestCode = 0;
    quint32 alwaysOne = 0;
    quint32 contentLength = 0;
    qint16 result = 0;
    quint8 replierPlatform = 0;
    quint32 extra1 = 0;
    quint32 extra2 = 0;
    quint32 extra3 = 0;
    quint32 extra4 = 0;
    quint32 extra5 = 0;
    quint32 extra6 = 0;
    mutable REPLY_VERSION replyVersion;
};
