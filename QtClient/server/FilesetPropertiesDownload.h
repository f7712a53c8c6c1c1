#pragma once
// One exchange that fetches the properties of a list of fileset revisions from the connector's
// current upstream ("FSpt"): frames the request, sends it, reads the reply and says how it went.
// One try per object; the retries, waits and upstream switches are the caller's. Main thread;
// a try blocks while it connects and while it waits for the reply.

#include "QtClient/server/RequestRouting.h"

#include "core/transport/DravikRequest.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QByteArray>

#include <memory>

namespace HX::client {

class Connector;

class FilesetPropertiesDownload {
public:
    enum Result : int {
        undefined = 0,
        success = 1,     // every requested revision was found
        askAgain = 2,    // a revision is not there yet: ask again later
        notFoundYet = 3, // a revision was not found, nothing more said (or the list was empty)
        notFound = 4,    // a revision is not worth asking for again
        commsError = 5,  // no connection, or the exchange broke off or did not parse
    };

    // Throws std::runtime_error when the list cannot be serialised.
    FilesetPropertiesDownload(const gpb_server::FilesetPropertiesList& request, Connector& connector);

    Result attempt();
    // The parsed reply; empty when none was parsed. Hands it over.
    std::unique_ptr<gpb_server::FilesetPropertiesList> response() { return std::move(result_); }

    const DravikRequest& header() const { return header_; }
    const QByteArray& payload() const { return payload_; }

private:
    RequestDestination destination_ = RequestDestination::Dravik;
    Connector& connector_;
    DravikRequest header_;
    QByteArray payload_;
    std::unique_ptr<gpb_server::FilesetPropertiesList> result_;
};

// "undefined", "success", ... ; empty for any other value.
QString toArg(FilesetPropertiesDownload::Result result);

} // namespace HX::client

// Code "FSpt", the client platform, sub-type 'P' and the list's size as the first parameter.
DravikRequest& operator<<(DravikRequest& header, const gpb_server::FilesetPropertiesList& list);
