/*
 * Builds a key from kind and peer for the shared RepeatedLines, under one lock that also guards
 * the peer sets deciding who gets a key.
 */
#include "QtClient/status/StatusLines.h"

#include <QMutexLocker>

namespace HX {

StatusLines::StatusLines()
    : m_lines(QStringLiteral("StatusServer"))
{
}

StatusLines& StatusLines::instance()
{
    static StatusLines* lines = new StatusLines;
    return *lines;
}

bool StatusLines::say(LogLevel level, const QString& kind, const QString& peer, const QString& text)
{
    QMutexLocker lock(&m_lock);
    QSet<QString>& peers = m_peers[kind];
    // Sixteen peers keep their own keys; a seventeenth uses "|others" and is not added, so the set
    // stops growing.
    if (!peers.contains(peer) && peers.size() >= kMaxPeersPerKind)
        return m_lines.say(level, kind + QStringLiteral("|others"),
                           text + QStringLiteral(" (and from more peers than are told apart)"));
    peers.insert(peer);
    return m_lines.say(level, kind + QLatin1Char('|') + peer, text);
}

void StatusLines::sayDueSums(bool all)
{
    QMutexLocker lock(&m_lock);
    m_lines.sayDueSums(all);
}

void StatusLines::clearForTests()
{
    QMutexLocker lock(&m_lock);
    m_lines.clear();
    m_peers.clear();
}

} // namespace HX
