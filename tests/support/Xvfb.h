#pragma once
// A private virtual X server for the screen suites, with Qt Core alone, so that the portal's and
// the runner's suites (which link no daemon code) share it with the harness's own test.

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace hxtest {

// Starts a private Xvfb that picks its own display, with one screen of that geometry
// ("1280x800x24"); the display's number, or empty (and why on stderr) when it did not start.
// A failed start is tried again a few times, each try bounded.
QByteArray startXvfb(QProcess& xvfb, const QString& screen, const QString& program = QStringLiteral("Xvfb"));

} // namespace hxtest
