#pragma once
// The lines that peers of the legacy status protocol can make come at will (a log they ask
// for that is not there, a payload too large, a refused connection or password): each kind is
// said once per peer, then summed (RepeatedLines), so no peer writes the log at the pace of its
// requests. Past a few peers of one kind the others share one key, so that many addresses do
// not make many lines either. One process-wide object behind a lock: the status socket and
// the update-controller connection say through it, and the socket has the due sums said.

#include "core/foundation/Logger.h"
#include "core/foundation/RepeatedLines.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

namespace HX {

class StatusLines {
public:
    // Peers of one kind said on their own; later ones are said and summed together.
    static constexpr int kMaxPeersPerKind = 16;

    static StatusLines& instance();

    // Says text at level the first time this kind comes from this peer (a peerAddressGroup),
    // and counts it otherwise. True when said.
    bool say(LogLevel level, const QString& kind, const QString& peer, const QString& text);
    void sayDueSums(bool all = false);

    void clearForTests();

private:
    StatusLines();

    QMutex m_lock;
    RepeatedLines m_lines;
    QHash<QString, QSet<QString>> m_peers;
};

} // namespace HX
