#pragma once
// The in-memory work item with which one request is handed to a worker thread, and the relay
// program's table of cache callbacks that a work item may carry (none on a server).

#include <QtGlobal>

namespace HX {
class SslSocket;
struct ServerWorkItem;
} // namespace HX

// Supplied by the relay program; called from any worker thread. A null entry counts as the
// answer that asks nothing of the relay (not missing, no fetch, no background check skipped).
struct DravikCacheCallbacks {
    // For a file or container not held: true reports it missing now, false means it is to
    // be fetched.
    bool (*reportAsMissing)(const HX::ServerWorkItem& item) = nullptr;
    // Asks for the described file or container to be fetched (after reportAsMissing said false).
    void (*requestFetch)(const HX::ServerWorkItem& item) = nullptr;
    // True: schedule no background check of the server's file.
    bool (*skipServerFileCheck)(quint32 fileNumber, char fork) = nullptr;
};

namespace HX {

// A plain record, copied by value.
struct ServerWorkItem {
    quint32 fileNumber = 0;  // param1: file number, record count or body length
    quint32 version = 0;     // param2 unless the fork is 'D' or 'R'
    char fork = 0;           // the request's subType
    quint8 replyMarker = 0;  // 20: version 2 reply wanted, 10: version 1
    qint64 offset = 0;       // param3 low, param4 high
    quint32 requestCode = 0;
    qint64 size = 0;         // set only in copies handed to the cache callbacks
    quint32 clientCRC = 0;   // param2 when the fork is 'D' or 'R'
    SslSocket* socket = nullptr;                   // not owned
    const DravikCacheCallbacks* cacheCallbacks = nullptr; // null: server mode
};

} // namespace HX
