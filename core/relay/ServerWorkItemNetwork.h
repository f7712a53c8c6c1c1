#pragma once
// One wanted file fork of a download-all ("dLAF") request: 48 bytes in network byte order on
// the wire, the same packed layout in host order in memory. The client writes one record per
// fork still to fetch; the relay copies each 48-byte block out of the request body and
// converts it with ntoh.

#include <QtGlobal>

namespace HX {

#pragma pack(push, 1)
struct ServerWorkItemNetwork {
    static constexpr int kSize = 48;

    quint8 reserved0[4] = {0, 0, 0, 0};
    quint32 fileNum = 0;
    quint32 fileVersion = 0; // a revision version for container entries; the client writes 0
    char fork = 0;           // 'D', 'R' or 'F'
    quint8 reserved13[11] = {};
    qint64 fileOffset = 0;   // bytes the requester already holds
    quint32 requestType = 0;
    qint64 fileSize = 0;     // full size of the fork the requester expects
    quint32 fileCRC = 0;     // 0: none known

    // In place; the reserved bytes and the fork stay as they are.
    void hton();
    void ntoh();
    // Six DEBUG lines with the host-order values.
    void print() const;
};
#pragma pack(pop)
static_assert(sizeof(ServerWorkItemNetwork) == ServerWorkItemNetwork::kSize);

} // namespace HX
