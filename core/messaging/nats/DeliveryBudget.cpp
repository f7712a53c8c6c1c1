#include "core/messaging/nats/DeliveryBudget.h"

namespace msg::nats {

DeliveryBudget::DeliveryBudget(Limits perReceiver, Limits overall)
    : m_perReceiver(perReceiver)
    , m_overall(overall)
{ }

std::shared_ptr<void> DeliveryBudget::admit(const void* receiver, qint64 bytes)
{
    const std::shared_ptr<State> state = m_state;
    {
        std::lock_guard guard(state->lock);
        Limits& mine = state->byReceiver[receiver];
        const bool first = mine.messages == 0;
        // A small message (a command) may go past the bytes that large ones hold, by a reserve of
        // its own: a few messages as large as the bus allows must not keep out the small ones.
        const bool small = bytes <= m_perReceiver.bytes / kSmallShare;
        const qint64 mineBytes = m_perReceiver.bytes + (small ? m_perReceiver.bytes / kSmallShare : 0);
        const qint64 allBytes = m_overall.bytes + (small ? m_overall.bytes / kSmallShare : 0);
        const bool fits = mine.messages < m_perReceiver.messages && mine.bytes + bytes <= mineBytes
            && state->all.messages < m_overall.messages && state->all.bytes + bytes <= allBytes;
        if (!fits && !(first && state->all.messages < m_overall.messages)) {
            if (first)
                state->byReceiver.erase(receiver);
            return nullptr;
        }
        mine.messages += 1;
        mine.bytes += bytes;
        state->all.messages += 1;
        state->all.bytes += bytes;
    }
    // Any non-null address: only the deleter matters.
    return std::shared_ptr<void>(state.get(), [state, receiver, bytes](void*) {
        std::lock_guard guard(state->lock);
        const auto it = state->byReceiver.find(receiver);
        if (it != state->byReceiver.end()) {
            it->second.messages -= 1;
            it->second.bytes -= bytes;
            if (it->second.messages <= 0)
                state->byReceiver.erase(it);
        }
        state->all.messages -= 1;
        state->all.bytes -= bytes;
    });
}

DeliveryBudget::Limits DeliveryBudget::used(const void* receiver) const
{
    std::lock_guard guard(m_state->lock);
    if (!receiver)
        return m_state->all;
    const auto it = m_state->byReceiver.find(receiver);
    return it == m_state->byReceiver.end() ? Limits{0, 0} : it->second;
}

} // namespace msg::nats
