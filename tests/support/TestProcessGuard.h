#pragma once
// Keeps a test process hermetic even when ctest kills it at its time-out.
//
// guardTestProcess() is the first call of a test main. The process ctest started stays a
// waiter; a guard process, which leaves the waiter's process tree so that ctest's kill of that
// tree does not reach it, becomes the reaper of everything the tests start (a child subreaper,
// so a peer that double-forks or calls setsid is still caught) and runs the tests in a child of
// its own. The tests get a private temporary folder (TMPDIR, HOME, XDG_RUNTIME_DIR)
// inside the caller's TMPDIR. When the tests end, or when ctest kills the waiter, the guard
// stops the peers still marked as running with their own scripts, ends every process left
// (SIGTERM, then SIGKILL), removes the folder with file flags cleared, and hands the tests'
// exit status up. Plain POSIX and no Qt, so every suite's main can call it.
//
// A run that only lists the tests, a nested run (a test running its own binary again) and
// HX_TEST_GUARD=off go unguarded.

#include <string>

namespace hxtest {

// Returns in the process that runs the tests; never returns in the waiter or the guard.
void guardTestProcess(int argc, char** argv);

// The guarded process's private folder, or empty when the process is not guarded.
std::string guardedFolder();

// Records a started peer so the guard can stop it with "<script> stop <stateDir>" should the
// test die before it does; returns the record to forget once the peer is stopped (empty when
// unguarded).
std::string recordRunningPeer(const std::string& script, const std::string& stateDir);
void forgetRunningPeer(const std::string& record);

// Removes a tree without following links, clearing the immutable and append-only flags and
// opening up folder modes first, so that nothing a test locked survives it. Returns whether
// the path is gone.
bool removeTreeClearingFlags(const std::string& path);

} // namespace hxtest
