#pragma once
// The server link's process-wide hooks: only what no owner can hand a connection. Everything
// else a connection asks of the rooms above it comes from its owner's port (ServerLinkOwner.h)
// and the owner's connections to its signals. The daemon installs these at start-up; with
// nothing installed a connection gives the inventory no answers, a certificate request marks no
// catalog disconnected, and a download manager finds no connection (no messaging upstream).
// Installed before any connection exists; safe from any thread.

namespace HX {

class ServerConnection;

struct ServerLinkHooks {
    // The inventory's questions about the link, answered by this connection from now on. A hook
    // because the inventory sits above the connection's owner (the catalog), which therefore
    // cannot answer them, and its sources are process-wide.
    void (*provideInventoryAnswers)(ServerConnection* connection) = nullptr;
    // The client's certificate is being requested or replaced: the catalog is no longer
    // connected. A hook because its caller, ClientSecurity, is a process-wide service reached
    // through the core's Security: no owner stands between it and the catalog.
    void (*disconnected)() = nullptr;
    // The catalog's connection, for the download managers: the upgrader, the HTTPS storage, the
    // container file and AutoPkg make them as temporaries, with no owner to hand them one.
    ServerConnection* (*catalogConnection)() = nullptr;
};

// Returns the hooks installed before, so a test can put them back.
ServerLinkHooks installServerLinkHooks(const ServerLinkHooks& hooks);
ServerLinkHooks serverLinkHooks();

} // namespace HX
