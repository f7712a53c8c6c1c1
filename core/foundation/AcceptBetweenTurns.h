#pragma once
// A listener's new connections taken from the event loop, not from within the server's accept
// loop. The server accepts for as long as connections come and says each one at once: taken
// there, a flood that reconnects as fast as it is closed keeps the thread inside that loop for
// good, and nothing else of the thread (a reply's write, a timer) runs. Taken from the event
// loop, at most the server's pending limit waits between two turns of everything else.

#include <QObject>

#include <functional>

class QTcpServer;

namespace HX {

class AcceptBetweenTurns : public QObject {
public:
    // take() is called in the server's thread, once a turn while connections are pending; it
    // takes them with nextPendingConnection().
    AcceptBetweenTurns(QTcpServer& server, std::function<void()> take, QObject* parent = nullptr);

private:
    void schedule();

    std::function<void()> m_take;
    bool m_scheduled = false;
};

} // namespace HX
