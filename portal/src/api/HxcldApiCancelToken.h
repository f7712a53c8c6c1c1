/*
 * Callbacks wait in a map under rising numbers, so they run in the order they were added.
 */
#pragma once
// The API client's cancel token.

#include "portal/src/api/CancelToken.h"

#include <QMap>

class HxcldApiCancelToken : public CancelToken {
public:
    void cancel() override;
    bool isCancelled() const override { return m_cancelled; }
    void throwIfCancelled() const override;
    int onCancelled(std::function<void()> callback) override;
    void removeListener(int id) override { m_listeners.remove(id); }

private:
    bool m_cancelled = false;
    // 0 stays free: onCancelled returns it when nothing was stored.
    int m_nextId = 1;
    QMap<int, std::function<void()>> m_listeners;
};
