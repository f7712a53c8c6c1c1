/*
 * Cancelling flips the flag once and runs the callbacks gathered until then; a later callback runs
 * at once and is not stored.
 */
#include "portal/src/api/HxcldApiCancelToken.h"

#include "portal/src/api/ServerApiException.h"

void HxcldApiCancelToken::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    // Emptied before the calls, so a callback may add or remove listeners without disturbing this
    // loop.
    const QMap<int, std::function<void()>> listeners = std::exchange(m_listeners, {});
    for (const auto& listener : listeners)
        listener();
}

void HxcldApiCancelToken::throwIfCancelled() const
{
    if (m_cancelled)
        throw ServerApiCancelledException();
}

int HxcldApiCancelToken::onCancelled(std::function<void()> callback)
{
    if (m_cancelled) {
        callback();
        return 0;
    }
    const int id = m_nextId++;
    m_listeners.insert(id, std::move(callback));
    return id;
}
