/*
 * Maps a request code, and for single-file downloads also the sub-type, to one of two
 * destinations. The routing switch is tested before the code sets: when it is on, every request
 * goes to the default, which is then Dravik. When it is off, the sets and the sub-type decide, and
 * Server is the fallback. The switch and the default change together in dravikRoutingActive(bool),
 * and the overloads rely on that.
 */
#include "QtClient/server/RequestRouting.h"

#include "core/foundation/Logger.h"
#include "core/transport/DravikRequest.h"
#include "core/transport/DravikRequestCodes.h"

namespace HX::client {

using namespace HX::dravik;

QString toArg(RequestDestination destination)
{
    switch (destination) {
    case RequestDestination::Dravik:
        return QStringLiteral("dravik");
    case RequestDestination::Server:
        return QStringLiteral("server");
    }
    return QString();
}

// insert() reports false for a code that is already present, so a code listed in two sets clears
// the flag.
bool RequestRoutingDefs::validate() const
{
    std::set<quint32> seen;
    bool unique = true;
    for (const std::set<quint32>* codes : {&relayCapable, &serverOnly, &singleFile, &relayAdministration})
        for (quint32 code : *codes)
            if (!seen.insert(code).second)
                unique = false;
    return unique;
}

const RequestRoutingDefs& RequestRouting::defs_()
{
    // The four lists fill the struct by position: relayCapable, serverOnly, singleFile,
    // relayAdministration. Reordering the fields would silently change the routing.
    static const RequestRoutingDefs defs{
        {DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES, DR_REQUEST_GET_FS_PROPERTIES_LIST, DR_REQUEST_FILE_INFO,
         DR_REQUEST_FILE_INFO_2},
        {DR_SERVER_SEND_IDENTITY, DR_SERVER_LOGON_2, DR_SERVER_IMAGING_LOGON, DR_SERVER_SEND_STATUS,
         DR_SERVER_SEND_TICKLE, DR_SERVER_SEND_FS_STATUS, DR_SERVER_SEND_FULL_STATUS_2, DR_GET_KIOSK_FILESET_INFO_LIST,
         DR_GET_KIOSK_CATEGORY_LIST, DR_SERVER_SEND_SOFTWARE_UPDATE_LIST, DR_SERVER_GET_RESTRICTIONS},
        {DR_REQUEST_DOWNLOAD_FILE, DR_REQUEST_DOWNLOAD_FILE_2},
        {DR_DRAVIK_GET_STATUS, DR_DRAVIK_GET_PREFS, DR_DRAVIK_WRITE_PREFS, DR_SESSION_INIT, DR_SESSION_HEARTBEAT},
    };
    return defs;
}

RequestRouting::RequestRouting()
{
    logState();
}

void RequestRouting::logState() const
{
    LOG_INFO("RequestRouting: dravikRoutingActive=%1 defaultDestination=%2", dravikRoutingActive_,
             toArg(defaultDestination_));
}

void RequestRouting::dravikRoutingActive(bool active)
{
    if (active == dravikRoutingActive_)
        return;
    dravikRoutingActive_ = active;
    defaultDestination_ = active ? RequestDestination::Dravik : RequestDestination::Server;
    logState();
}

RequestDestination RequestRouting::destination(const DravikRequest& header) const
{
    // The sub-type is passed on for single-file codes only, since for other requests it has no say
    // in the routing.
    if (defs_().singleFile.count(header.requestCode))
        return destination(header.requestCode, static_cast<char>(header.subType));
    return destination(header.requestCode);
}

RequestDestination RequestRouting::destination(unsigned int code, char subType) const
{
    if (!defs_().singleFile.count(code))
        return destination(code);
    if (dravikRoutingActive_)
        return defaultDestination_;
    if (code == DR_REQUEST_DOWNLOAD_FILE || code == DR_REQUEST_DOWNLOAD_FILE_2) {
        // Manifests are the server's own; fileset data may come from a relay.
        switch (static_cast<quint8>(subType)) {
        case kREQUEST_IMAGING_MANIFEST:
        case kREQUEST_USER_MANIFEST:
        case kREQUEST_FILTER_MANIFEST:
            return RequestDestination::Server;
        default:
            return RequestDestination::Dravik;
        }
    }
    return defaultDestination_;
}

RequestDestination RequestRouting::destination(unsigned int code) const
{
    if (dravikRoutingActive_)
        return defaultDestination_;
    if (defs_().serverOnly.count(code))
        return RequestDestination::Server;
    if (defs_().relayCapable.count(code))
        return RequestDestination::Dravik;
    // Routing is off here, so this is Server. Relay administration codes, unlisted codes and
    // single-file codes given without a sub-type end up here.
    return defaultDestination_;
}

} // namespace HX::client
