#pragma once
// A value worked out on first use and kept for the process. Tests forget it, so that the next
// use works it out again from what they set up. Safe from any thread; the first use works it
// out under the lock, so concurrent first uses compute it once.

#include <mutex>
#include <optional>

namespace HX {

template <typename T>
class OnceValue {
public:
    template <typename Compute>
    T get(Compute compute)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_value)
            m_value = compute();
        return *m_value;
    }

    void forget()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_value.reset();
    }

private:
    std::mutex m_mutex;
    std::optional<T> m_value;
};

} // namespace HX
