/*
 * Parks finished connections in m_idle, oldest first, so that a later download can skip
 * connecting. put stamps and appends one; take walks the list, drops what has expired or is no
 * longer quiet, and moves the first match to its caller. A connection thus has one owner at a
 * time, and its destructor closes whatever it still holds.
 */
#include "core/http/DownloadConnections.h"

#include "core/transport/TlsChannel.h"

#include <QNetworkAccessManager>

#include <poll.h>
#include <unistd.h>

namespace NetworkPrivate {

namespace {

// An idle connection has nothing to say: anything readable is the server closing it (or a
// server speaking out of turn), and either way it is not reused.
bool stillQuiet(const DownloadConnections::Connection& connection)
{
    const int descriptor = connection.channel ? connection.channel->descriptor() : connection.descriptor;
    if (descriptor < 0 || (connection.channel && connection.channel->hasBufferedInput()))
        return false;
    pollfd entry{descriptor, short(POLLIN | POLLRDHUP), 0};
    // The zero timeout never blocks; a poll error (-1) counts as not quiet, too.
    return ::poll(&entry, 1, 0) == 0;
}

} // namespace

// A taker that moves the channel out, or sets the descriptor to -1, keeps the socket open past
// this.
DownloadConnections::Connection::~Connection()
{
    if (channel)
        channel->close();
    else if (descriptor >= 0)
        ::close(descriptor);
}

DownloadConnections::DownloadConnections(QObject* parent)
    : QObject(parent)
{
}

DownloadConnections::~DownloadConnections() = default;

DownloadConnections* DownloadConnections::of(QNetworkAccessManager* manager)
{
    if (auto* pool = manager->findChild<DownloadConnections*>(QString(), Qt::FindDirectChildrenOnly))
        return pool;
    return new DownloadConnections(manager);
}

std::unique_ptr<DownloadConnections::Connection> DownloadConnections::take(const QString& origin,
                                                                            const QSslConfiguration& configuration)
{
    // No timer clears stale entries; they go only on this walk, which stops at a match.
    for (auto it = m_idle.begin(); it != m_idle.end();) {
        Connection& idle = **it;
        if (idle.idle.hasExpired(kIdleMs) || !stillQuiet(idle)) {
            it = m_idle.erase(it);
            continue;
        }
        if (idle.origin == origin && idle.configuration == configuration) {
            std::unique_ptr<Connection> found = std::move(*it);
            m_idle.erase(it);
            return found;
        }
        ++it;
    }
    return nullptr;
}

void DownloadConnections::put(std::unique_ptr<Connection> connection)
{
    connection->idle.start();
    m_idle.push_back(std::move(connection));
    // With a limit of 4, a fifth connection closes the oldest.
    while (m_idle.size() > size_t(kMaxIdle))
        m_idle.erase(m_idle.begin());
}

} // namespace NetworkPrivate
