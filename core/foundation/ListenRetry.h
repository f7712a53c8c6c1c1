#pragma once
// A listening socket whose port another program may hold for a while: the port is tried again
// and again, never given up, with a pause that doubles from the first to the last. The failure
// is said once, at WARN with its pause, and then only summed (through the owner's
// RepeatedLines); the listening that follows says how many attempts failed. Used by every
// listener of the daemon, in the thread it lives in (its timer fires there).

#include "core/foundation/RepeatedLines.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace HX {

class ListenRetry : public QObject {
public:
    // One attempt: true when listening; else the error is the system's text.
    using Attempt = std::function<bool(QString& error)>;

    // The tag names the listener in the line after a recovery ("KioskServer"), the context
    // starts the failure line ("KioskServerThread::startServer: ", or nothing).
    ListenRetry(RepeatedLines& lines, QString tag, QString context, Attempt tryOnce, QObject* parent = nullptr);

    void setPauses(int firstMs, int lastMs);
    // Tries the port now, then after each pause until an attempt succeeds.
    void start(quint16 port);
    // No further attempt; the next start begins with the first pause again.
    void stop();
    bool isWaiting() const { return m_timer.isActive(); }
    int failures() const { return m_failures; }

private:
    void attempt();

    RepeatedLines& m_lines;
    QString m_tag;
    QString m_context;
    Attempt m_attempt;
    QTimer m_timer;
    quint16 m_port = 0;
    int m_firstMs = 1000;
    int m_lastMs = 30000;
    int m_pauseMs = 1000;
    int m_failures = 0;
};

} // namespace HX
