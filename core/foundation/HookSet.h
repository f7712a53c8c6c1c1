#pragma once
// One set of hooks a lower layer declares and a higher one installs: a plain struct of function
// pointers. Installing swaps the whole set at once, so a reader sees either the old set or the
// new one, never half of each, and gets back the set installed before so a test can put it
// back. Declare it constinit: it is then ready before any static initialiser runs and outlives
// every object made after it. Safe from any thread.

#include <atomic>
#include <memory>

namespace HX {

template <class Hooks>
class HookSet {
public:
    constexpr HookSet() = default;
    HookSet(const HookSet&) = delete;
    HookSet& operator=(const HookSet&) = delete;

    Hooks install(const Hooks& hooks)
    {
        const std::shared_ptr<const Hooks> previous = m_current.exchange(std::make_shared<const Hooks>(hooks));
        return previous != nullptr ? *previous : Hooks{};
    }

    // A copy of the installed set; every member null when nothing was installed.
    Hooks current() const
    {
        const std::shared_ptr<const Hooks> hooks = m_current.load();
        return hooks != nullptr ? *hooks : Hooks{};
    }

private:
    std::atomic<std::shared_ptr<const Hooks>> m_current;
};

} // namespace HX
