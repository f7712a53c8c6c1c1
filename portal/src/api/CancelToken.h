#pragma once
// One per screen instance: the screen cancels it when it goes away, and its pending queries
// then fail at once with ServerApiCancelledException. Cancelled at most once.

#include <functional>

class CancelToken {
public:
    virtual ~CancelToken() = default;
    virtual void cancel() = 0;
    virtual bool isCancelled() const = 0;
    // Throws ServerApiCancelledException when cancelled.
    virtual void throwIfCancelled() const = 0;
    // Runs callback once the token is cancelled (at once when it already is). The returned
    // number removes it again (removeListener), so a query that ended first is not woken.
    virtual int onCancelled(std::function<void()> callback) = 0;
    virtual void removeListener(int id) = 0;
};
