#pragma once
// The hooks through which a lower room reaches a higher one where no owner is there to hand it
// what it needs (each hook set's header says why), one installer per such room.
// The daemon's command line installs them all before any command reads the configuration; the test main
// installs the same set, so every suite runs with the daemon's wiring. A test of one room alone
// installs an empty set of that room's hooks and puts the returned one back.

namespace HX {

void installRoomHooks();

// settings: a changed computer name clears the stored fingerprint.
void installSettingsRoomHooks();
// server: what no owner can hand a connection: the inventory's answers, the catalog's
// disconnection, the catalog's connection for the download managers.
void installServerRoomHooks();
// fileset: the catalog its revisions report to, the AutoPkg manager a revision hands out, the
// inventory's script placeholders.
void installFilesetRoomHooks();

} // namespace HX
