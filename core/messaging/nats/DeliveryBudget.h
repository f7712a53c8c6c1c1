#pragma once
// What the bus may have handed to receivers and they have not finished with: messages queued for
// a receiver's thread (a busy messaging thread, a main thread inside a long request) and the one
// each is handling. Any account the bus lets publish on the device's subjects can send as fast
// and as large as the bus allows, so every receiver gets a bound of its own, in messages and in
// bytes, and all of them one together; past it a message is dropped before it is queued.
//
// A message holds its token for as long as a copy of it lives: the token gives its share back
// when the last copy goes, whichever thread that is. Thread-safe; tokens may outlive the budget.

#include <QtGlobal>

#include <memory>
#include <mutex>
#include <unordered_map>

namespace msg::nats {

class DeliveryBudget {
public:
    struct Limits {
        qint64 messages;
        qint64 bytes;
    };
    // A receiver whose messages wait longer than a few hundred small commands is stuck; the
    // bytes hold two of the largest messages a bus allows (64 MiB) by default.
    static constexpr Limits kPerReceiver{4096, 64LL << 20};
    static constexpr Limits kOverall{8192, 128LL << 20};
    // Messages of at most this share of a receiver's bytes count as small, and may use as much
    // again beyond the bytes (the count still holds).
    static constexpr qint64 kSmallShare = 64;

    explicit DeliveryBudget(Limits perReceiver = kPerReceiver, Limits overall = kOverall);

    // The token of a message of `bytes` for `receiver`; null when it does not fit. A receiver
    // with nothing outstanding always gets one (the bus bounds a single message).
    std::shared_ptr<void> admit(const void* receiver, qint64 bytes);

    // What is outstanding, for one receiver or for all (nullptr).
    Limits used(const void* receiver = nullptr) const;
    Limits perReceiver() const { return m_perReceiver; }
    Limits overall() const { return m_overall; }

private:
    struct State {
        std::mutex lock;
        std::unordered_map<const void*, Limits> byReceiver;
        Limits all{0, 0};
    };

    Limits m_perReceiver;
    Limits m_overall;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace msg::nats
