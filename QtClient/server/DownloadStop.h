#pragma once
// What a step of a revision hands back when the daemon's own stop cut it short. The request the
// stop broke off fails as any broken request does (a network error, "could not obtain now"),
// but that is the stop's doing, not the revision's: stored or reported, it would read as a
// failed download and postpone the action. Every download path and every download action
// decides it here, so they all treat a stop alike.

namespace HX {

// kFSClientAboutToClose when `result` is a failure and the daemon is stopping, else `result`.
int resultOrStop(int result);

// Whether the stop cut the step short: its result is a failure and the daemon is stopping.
// The action then stores and sends nothing and runs again at the next start.
bool cutByStop(int result);

} // namespace HX
