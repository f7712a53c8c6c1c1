#pragma once
// Blocks the calling thread until an object's signal delivers a result, in one-second slices so
// that the process-wide shutdown flag is noticed. Processes no events: a wait on the main thread
// stalls its event loop. The signal must be emitted from another thread.

#include "core/foundation/ProcessFlags.h"
#include "core/http/TimeoutError.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace HX {

// Seconds of the time-out and the function run each second past it (it should end the work).
using WaitTimeout = std::pair<int, std::function<void()>>;

template <typename Result, typename Object>
std::tuple<Result> waitForResult(Object* object, const std::function<void()>& start,
                                 void (Object::*finishedSignal)(Result),
                                 const std::optional<WaitTimeout>& timeout = std::nullopt,
                                 const std::function<void()>& everySecond = {})
{
    using Clock = std::chrono::steady_clock;
    auto startTime = Clock::now();
    // Shared with the slot, which runs on the signal's thread: when the wait ends by an
    // exception while a result is being delivered, the slot still finishes on live state.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::optional<Result> result;
    };
    const auto state = std::make_shared<State>();

    QMetaObject::Connection connection = QObject::connect(
        object, finishedSignal, object,
        [state](Result delivered) {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->result = std::move(delivered);
            state->wake.notify_one();
        },
        Qt::DirectConnection);
    struct Disconnect {
        QMetaObject::Connection& c;
        ~Disconnect() { QObject::disconnect(c); }
    } disconnect{connection};

    const auto timedOut = [&] {
        return timeout && Clock::now() - startTime > std::chrono::seconds(timeout->first);
    };

    std::unique_lock<std::mutex> lock(state->mutex);
    if (start)
        start();
    for (;;) {
        state->wake.wait_for(lock, std::chrono::seconds(1), [&] { return state->result.has_value(); });
        if (state->result) {
            if (timedOut())
                throw TimeoutError();
            return std::make_tuple(std::move(*state->result));
        }
        if (everySecond) {
            const auto before = Clock::now();
            lock.unlock();
            everySecond();
            lock.lock();
            startTime += Clock::now() - before;
        }
        if (timedOut() && timeout->second) {
            lock.unlock();
            timeout->second();
            lock.lock();
        }
        if (isShutdownRequested())
            throw std::runtime_error("waitForResult cancelled to allow client to shut down");
    }
}

} // namespace HX
