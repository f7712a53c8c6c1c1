#pragma once
// Per-test temporary system root and paths to the test tree.

#include <QString>

namespace hxtest {

// Installs the listener that gives each test a fresh temporary folder as the system root.
void installTempRootListener();

// The current test's temporary folder (also the system root while the test runs).
QString tempRoot();

// A path below the current test's temporary folder; `relative` has no leading "/".
QString tempPath(const QString& relative);

// A fixture file below tests/ (for example "core/foundation/testdata/x.plist").
QString testDataPath(const QString& relative);

// The folder of the peer start scripts (tests/peers).
QString peersDir();

} // namespace hxtest
