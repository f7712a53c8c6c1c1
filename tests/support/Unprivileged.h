#pragma once
// Runs the current test again in a child process as the user "nobody", so that the half of a
// test about missing rights means something when the suite runs as root (CI does).
//
//   TEST(Suite, Case)
//   {
//       if (hxtest::runAsNobodyWhenRoot())
//           return; // the child (not root) ran the body below; its result is asserted
//       ... body with checks that hold only without root rights ...
//   }

namespace hxtest {

// As root: runs this test's binary with this test only, under setpriv as nobody/nogroup without
// supplementary groups, fails the test unless the child passed, and returns true. Not as root:
// returns false at once, and the caller runs the body itself.
bool runAsNobodyWhenRoot();

} // namespace hxtest
