#pragma once
// What the X server shows of a process's top-level windows, read straight from the server for
// the tests (title and whether the window is mapped).

#include <QList>
#include <QString>

namespace runnertest {

struct X11Window {
    quint32 id = 0;
    QString title;
    bool viewable = false;
};

// The windows whose _NET_WM_PID is pid; empty when there are none or no server answers.
QList<X11Window> x11WindowsOf(qint64 pid);

// Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW); true once
// the server has taken the request (false when there is no such window or no server).
bool closeX11Window(quint32 id);

} // namespace runnertest
