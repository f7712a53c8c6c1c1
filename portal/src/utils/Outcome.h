#pragma once
// The end of an asynchronous portal operation: a value or the error it failed with. Handed to
// the operation's completion callback exactly once, on the user-interface thread.

#include <exception>
#include <functional>
#include <optional>
#include <utility>

struct NoValue {
    bool operator==(const NoValue&) const = default;
};

template <typename T>
class Outcome {
public:
    static Outcome success(T value) { return Outcome(std::move(value), nullptr); }
    static Outcome failure(std::exception_ptr error) { return Outcome(std::nullopt, std::move(error)); }
    template <typename E>
    static Outcome failure(E error) { return failure(std::make_exception_ptr(std::move(error))); }

    bool ok() const { return !m_error; }
    const std::exception_ptr& error() const { return m_error; }
    // The value; rethrows the error of a failure.
    const T& get() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
        return *m_value;
    }
    // Whether the failure is of type E (or derives from it).
    template <typename E>
    bool failedWith() const
    {
        if (!m_error)
            return false;
        try {
            std::rethrow_exception(m_error);
        } catch (const E&) {
            return true;
        } catch (...) {
            return false;
        }
    }

private:
    Outcome(std::optional<T> value, std::exception_ptr error) : m_value(std::move(value)), m_error(std::move(error)) {}
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

template <typename T>
using Completion = std::function<void(const Outcome<T>&)>;

// Calls done (when set) with the result of work, or with what work threw.
template <typename T, typename Work>
void completeWith(const Completion<T>& done, Work&& work)
{
    if (!done)
        return;
    std::optional<Outcome<T>> outcome;
    try {
        outcome = Outcome<T>::success(work());
    } catch (...) {
        outcome = Outcome<T>::failure(std::current_exception());
    }
    done(*outcome);
}
