#pragma once
// A person's pointer on the test's X server, for a program the test does not hold in its own
// process: where a top-level window lies on the screen, and clicks made through the server's
// XTEST extension, so the program gets them as from a real mouse.

#include <QPoint>
#include <QRect>

namespace runnertest {

// The window's area in root coordinates; empty when there is no such window or no server.
QRect x11WindowArea(quint32 id);

// Moves the pointer to the root position, presses and releases the left button there; true once
// the server has taken all three.
bool x11Click(QPoint at);

} // namespace runnertest
