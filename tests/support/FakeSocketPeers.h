#pragma once
// The owner of a connection's far end, for tests: by the far end's port where a test named one,
// else one account for every connection (none: the owner cannot be told). Counts the look-ups.
// Installed while it lives, putting back what was installed before; queries may come from any
// thread.

#include "core/platform/SocketPeers.h"

#include <atomic>
#include <map>
#include <mutex>

namespace hxtest {

class FakeSocketPeers : public HX::SocketPeers {
public:
    explicit FakeSocketPeers(std::optional<unsigned> everyone);
    ~FakeSocketPeers() override;

    // The connection whose far end is on port belongs to uid.
    void setOwner(quint16 peerPort, std::optional<unsigned> uid);
    int lookUps() const { return m_lookUps.load(); }

    using HX::SocketPeers::peerUid;
    std::optional<unsigned> peerUid(qintptr descriptor, const QHostAddress& local, quint16 localPort,
                                    const QHostAddress& peer, quint16 peerPort) override;

private:
    HX::SocketPeers* m_previous;
    std::optional<unsigned> m_everyone;
    std::mutex m_mutex;
    std::map<quint16, std::optional<unsigned>> m_byPort;
    std::atomic<int> m_lookUps{0};
};

} // namespace hxtest
