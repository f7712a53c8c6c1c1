#pragma once
// The process-wide state that tests change, put back to how a fresh test process has it. The
// test listener runs it before and after every test, so the unit-test binary passes as one
// process in any order, as it does under ctest (one process per test).

namespace hxtest {

// Takes the environment of the moment as the one every test starts from; call once, before
// the first test.
void rememberStartingEnvironment();

// Main thread. Waits for waitForPooledWork() first. Puts back the installed seams and hooks
// (the platform fakes, the process launcher, the serving side's hooks and the rooms' hook sets,
// which go back to the daemon's wiring of installRoomHooks), the environment, the clock, the
// logger and the singletons' test state.
void resetProcessState();

// Waits (bounded) until the global thread pool is idle. Work a test left there (an inventory
// scan, an abandoned probe cycle) reads the state a reset rewrites, and would do so in the next
// test; a reset under it is a data race that can crash the one-process run.
void waitForPooledWork();

// For a child helper whose state must last until its process exits (the logger's footer is
// written by a static destructor): the end of the running test resets nothing.
void keepProcessStateAfterThisTest();
// Whether the running test asked for that; cleared when read.
bool takeKeepProcessState();

} // namespace hxtest
