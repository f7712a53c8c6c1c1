#pragma once
// Chooses, for one request header of the binary protocol, whether it goes to the management
// server's own endpoint or to the connector's current upstream (a relay, or the server when no
// relay is usable). The choice rests on four fixed sets of request codes and the
// "dravikRouting" switch of the configuration. Main thread; the sets are built once and only
// read afterwards, so they may be read from anywhere.

#include "core/foundation/qstr.h"

#include <QtGlobal>

#include <set>

class DravikRequest;

namespace HX::client {

enum class RequestDestination : int {
    Dravik = 0, // the connector's current upstream
    Server = 1, // the server's own endpoint
};

// "dravik", "server", or empty for a value outside the two.
QString toArg(RequestDestination destination);

// Each code belongs to one set only.
struct RequestRoutingDefs {
    std::set<quint32> relayCapable;
    std::set<quint32> serverOnly;
    std::set<quint32> singleFile;
    std::set<quint32> relayAdministration;

    // True when no code is in two sets; walks every set.
    bool validate() const;
};

class RequestRouting {
public:
    RequestRouting();

    // Called with the configuration's "dravikRouting" at start and on every change; an
    // unchanged value is ignored.
    void dravikRoutingActive(bool active);
    bool isDravikRoutingActive() const { return dravikRoutingActive_; }
    RequestDestination defaultDestination() const { return defaultDestination_; }

    RequestDestination destination(const DravikRequest& header) const;
    // The download sub-type decides a single-file download; other codes go to destination(code).
    RequestDestination destination(unsigned int code, char subType) const;
    RequestDestination destination(unsigned int code) const;

    // The one process-wide set of definitions.
    static const RequestRoutingDefs& defs_();

private:
    void logState() const;

    bool dravikRoutingActive_ = false;
    RequestDestination defaultDestination_ = RequestDestination::Server;
};

} // namespace HX::client
