#pragma once
// The suite's bounded wait for asynchronous Qt work: it runs the calling thread's event loop
// until a condition holds or the time is up. A test asserts on the result, so a condition that
// never comes fails the test (QTest's QTRY_* macros only print under GoogleTest):
//     ASSERT_TRUE(hxtest::pumpUntil([&] { return done; })) << "what was seen instead";

#include <functional>

namespace hxtest {

// Runs the main thread's event loop until done holds (true) or timeoutMs pass (false).
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);

} // namespace hxtest
