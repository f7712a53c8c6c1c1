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
    Result result;
    bool done = false;
    std::mutex mutex;
    std::condition_variable wake;

    QMetaObject::Connection connection = QObject::connect(
        object, finishedSignal, object,
        [&](Result delivered) {
            std::lock_guard<std::mutex> lock(mutex);
            result = std::move(delivered);
            done = true;
            wake.notify_one();
        },
        Qt::DirectConnection);
    struct Disconnect {
        QMetaObject::Connection& c;
        ~Disconnect() { QObject::disconnect(c); }
    } disconnect{connection};

    const auto timedOut = [&] {
        return timeout && Clock::now() - startTime > std::chrono::seconds(timeout->first);
    };

    std::unique_lock<std::mutex> lock(mutex);
    if (start)
        start();
    for (;;) {
        wake.wait_for(lock, std::chrono::seconds(1), [&] { return done; });
        if (done) {
            if (timedOut())
                throw TimeoutError();
            return std::make_tuple(std::move(result));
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
