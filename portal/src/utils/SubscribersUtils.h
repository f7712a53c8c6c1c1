#pragma once
// An insertion-ordered set of subscriber callbacks, each at most once. A subscriber is known by
// the number addSubscriber gives it. User-interface thread only.

#include <QList>

#include <functional>
#include <utility>

class SubscribersUtils {
public:
    using Callback = std::function<void()>;

    int addSubscriber(Callback callback)
    {
        const int id = m_nextId++;
        m_subscribers.append({id, std::move(callback)});
        return id;
    }
    // Adds the callback under an id given by another criterion, so one id names it everywhere.
    void addSubscriber(int id, Callback callback)
    {
        removeSubscriber(id);
        m_subscribers.append({id, std::move(callback)});
    }
    void removeSubscriber(int id)
    {
        m_subscribers.removeIf([id](const auto& entry) { return entry.first == id; });
    }
    void callAllSubscribers() const
    {
        // A copy: a subscriber may unsubscribe while it runs.
        const auto subscribers = m_subscribers;
        for (const auto& entry : subscribers)
            entry.second();
    }

private:
    int m_nextId = 1;
    QList<std::pair<int, Callback>> m_subscribers;
};
