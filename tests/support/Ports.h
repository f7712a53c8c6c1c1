#pragma once
// Loopback ports for the processes a test starts (the daemon, a peer, the portal). A port found
// with bind(0) and closed again is free only for a moment: the system hands the same range out
// to every bind(0) and outgoing connection of the machine's other tests, and a daemon binds its
// port seconds later. These come from below that range and stay reserved for this process's
// life (an abstract-namespace socket per port, shared with tests/peers/ports.py).

#include <QtGlobal>

namespace hxtest {

// A loopback TCP port nothing uses now, reserved until this process ends. 0 when none is found.
quint16 freePort();

} // namespace hxtest
