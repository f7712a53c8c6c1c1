#pragma once
// Process-wide flags and the one clock every "now" of the daemon reads.

#include <QString>

#include <chrono>
#include <cstdint>

// Set once (from the signal handler, so it must stay async-signal-safe) and never cleared.
bool isShutdownRequested();
void setShutdownRequested();
// Test programs run many cases in one process; each starts with the flag down.
// Does nothing outside unit tests.
void clearShutdownRequestedForTest();

// Sleeps for `duration`, in short steps so that a shutdown cuts it short. False when the
// shutdown flag ended it (or was already set), true when the whole time passed.
bool sleepUnlessShutdown(std::chrono::milliseconds duration);

// The unit-test flag: set by test programs before the code under test runs; there is no way back.
void setUnitTesting();
bool isUnitTesting();

// Seconds since the Unix epoch: the time a test fixed, or the system clock when none is set (0).
int64_t unitTestCurrentTime();
void setUnitTestCurrentTime(long seconds);
// Test programs around the whole daemon: seconds added to the system clock (not to a fixed
// test time), so that a postponement of half an hour passes in a moment.
void setClockOffsetForTests(int64_t seconds);

// Milliseconds since the Unix epoch from the same clock; a fixed test time counts whole seconds.
int64_t currentTimeMs();

QString unitTestOpenFileName();
void setUnitTestOpenFileName(const QString& name);
