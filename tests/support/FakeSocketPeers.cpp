/*
 * Answers owner look-ups from a map filled by setOwner(), with one mutex over the map, and swaps
 * itself in and out of the process-wide slot as it is built and destroyed.
 */
#include "support/FakeSocketPeers.h"

namespace hxtest {

FakeSocketPeers::FakeSocketPeers(std::optional<unsigned> everyone)
    : m_previous(&HX::socketPeers())
    , m_everyone(everyone)
{
    HX::installSocketPeers(this);
}

FakeSocketPeers::~FakeSocketPeers()
{
    HX::installSocketPeers(m_previous == &HX::nativeSocketPeers() ? nullptr : m_previous);
}

void FakeSocketPeers::setOwner(quint16 peerPort, std::optional<unsigned> uid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_byPort[peerPort] = uid;
}

std::optional<unsigned> FakeSocketPeers::peerUid(qintptr, const QHostAddress&, quint16, const QHostAddress&,
                                                 quint16 peerPort)
{
    ++m_lookUps;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_byPort.find(peerPort);
    // A port stored with an empty uid still counts as found, so it gives "unknown" even when
    // m_everyone names an account.
    return found != m_byPort.end() ? found->second : m_everyone;
}

} // namespace hxtest
