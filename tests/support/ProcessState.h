#pragma once
// The process-wide state that tests change, put back to how a fresh test process has it. The
// test listener runs it before and after every test, so the unit-test binary passes as one
// process in any order, as it does under ctest (one process per test).

namespace hxtest {

// Takes the environment of the moment as the one every test starts from; call once, before
// the first test.
void rememberStartingEnvironment();

// Main thread, while no test code runs on other threads.
void resetProcessState();

// For a child helper whose state must last until its process exits (the logger's footer is
// written by a static destructor): the end of the running test resets nothing.
void keepProcessStateAfterThisTest();
// Whether the running test asked for that; cleared when read.
bool takeKeepProcessState();

} // namespace hxtest
