#pragma once
// One listener's place on a stream of the portal's services: cancelling it (or dropping the last
// reference) removes the listener. Cancelling twice does nothing.

#include <functional>

class StreamSubscription {
public:
    explicit StreamSubscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    ~StreamSubscription() { cancel(); }
    StreamSubscription(const StreamSubscription&) = delete;
    StreamSubscription& operator=(const StreamSubscription&) = delete;

    void cancel()
    {
        if (auto cancel = std::exchange(m_cancel, {}))
            cancel();
    }

private:
    std::function<void()> m_cancel;
};
