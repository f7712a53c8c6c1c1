/*
 * Serialises the request once in the constructor and then runs a single blocking exchange in
 * attempt(): header, payload, reply header and reply body, in that order on one socket. A step
 * that moves fewer bytes than expected ends the attempt as commsError. Once the body parses, the
 * list is stored in result_, and the returned Result is worked out from its entries. The caller
 * can therefore collect the list through response() after askAgain or notFound as well as after
 * success.
 */
#include "QtClient/server/FilesetPropertiesDownload.h"

#include "QtClient/server/Connector.h"

#include "core/foundation/Logger.h"
#include "core/foundation/MachineIdentity.h"
#include "core/transport/DravikReply.h"
#include "core/transport/DravikRequestCodes.h"
#include "core/transport/GPBUtilities.h"
#include "core/transport/SslSocket.h"

#include <algorithm>
#include <stdexcept>
#include <string>

DravikRequest& operator<<(DravikRequest& header, const gpb_server::FilesetPropertiesList& list)
{
    header.requestCode = HX::dravik::DR_REQUEST_GET_FS_PROPERTIES_LIST;
    header.clientPlatform = clientPlatformTypeFromSystemVersion();
    header.subType = HX::dravik::kREQUEST_FS_PROPERTIES;
    // The peer learns the payload length from this field, so it must match the bytes the
    // constructor serialises from the same unchanged list.
    header.param1 = static_cast<quint32>(list.ByteSizeLong());
    return header;
}

namespace HX::client {

QString toArg(FilesetPropertiesDownload::Result result)
{
    switch (result) {
    case FilesetPropertiesDownload::undefined:
        return QStringLiteral("undefined");
    case FilesetPropertiesDownload::success:
        return QStringLiteral("success");
    case FilesetPropertiesDownload::askAgain:
        return QStringLiteral("askAgain");
    case FilesetPropertiesDownload::notFoundYet:
        return QStringLiteral("notFoundYet");
    case FilesetPropertiesDownload::notFound:
        return QStringLiteral("notFound");
    case FilesetPropertiesDownload::commsError:
        return QStringLiteral("commsError");
    }
    return QString();
}

FilesetPropertiesDownload::FilesetPropertiesDownload(const gpb_server::FilesetPropertiesList& request,
                                                     Connector& connector)
    : connector_(connector)
{
    std::string bytes;
    if (!request.SerializeToString(&bytes)) {
        LOG_FATAL("Unable to serialise fileset properties download request");
        throw std::runtime_error("Unable to serialise fileset properties download request");
    }
    header_ << request;
    payload_ = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

FilesetPropertiesDownload::Result FilesetPropertiesDownload::attempt()
{
    HX::SslSocketHandle socket = connector_.socket(destination_);
    if (!socket)
        return commsError;
    DravikReply reply(header_);
    LOG_DEBUG("Attempting fileset properties download: server=%1", socket->getTransportAddrString());

    if (socket->write(header_) != header_.getSize())
        return commsError;
    // A list without any field set serialises to zero bytes; the header then goes out alone with a
    // size of 0.
    if (!payload_.isEmpty() && socket->writeRawData(payload_.constData(), payload_.size()) < payload_.size())
        return commsError;
    if (socket->read(reply) != reply.wireSize())
        return commsError;
    // The length is the peer's word: the buffer grows with the bytes that really come, so a
    // length that lies costs no more memory than was sent.
    const qint64 length = reply.contentLength;
    constexpr qint64 kChunk = 512 * 1024;
    QByteArray body;
    // A length of 1,200,000 is read as 524,288, 524,288 and 151,424 bytes; a length of 0 skips the
    // loop and leaves the body empty.
    while (body.size() < length) {
        const qint64 part = std::min<qint64>(kChunk, length - body.size());
        const qsizetype at = body.size();
        body.resize(at + static_cast<qsizetype>(part));
        if (socket->readRawData(body.data() + at, part) != part)
            return commsError;
    }
    auto list = std::make_unique<gpb_server::FilesetPropertiesList>();
    if (!HX::GPBUtilities::parseMessage(*list, body))
        return commsError;
    // Assigned only after a good parse, so a commsError leaves result_ as it was.
    result_ = std::move(list);

    if (result_->fs_property_size() == 0)
        return notFoundYet;
    // The first entry that was not found decides the result and later ones are not looked at:
    // found, ask again, not found gives askAgain.
    for (const gpb_server::FilesetProperty& entry : result_->fs_property()) {
        if (entry.found())
            continue;
        // The optional flag has three states: set and true gives askAgain, set and false gives
        // notFound, absent gives notFoundYet.
        const bool again = entry.has_askagainlater() && entry.askagainlater();
        const bool definitelyNotFound = entry.has_askagainlater() && !entry.askagainlater();
        LOG_TRACE("FilesetPropertiesDownload: properties not found - id=%1 askAgain=%2, definitelyNotFound=%3",
                  entry.id(), again, definitelyNotFound);
        return again ? askAgain : definitelyNotFound ? notFound : notFoundYet;
    }
    return success;
}

} // namespace HX::client
