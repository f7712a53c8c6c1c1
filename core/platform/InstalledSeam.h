#pragma once
// The switch behind each platform seam: the native implementation unless a test installed
// another. Constant-initialised, so a seam read during static initialisation already sees
// "nothing installed", and the native one is made only when it is first asked for.

#include <atomic>

namespace HX {

template <class Seam>
class InstalledSeam {
public:
    constexpr InstalledSeam() = default;
    InstalledSeam(const InstalledSeam&) = delete;
    InstalledSeam& operator=(const InstalledSeam&) = delete;

    Seam& get(Seam& (*native)()) const
    {
        Seam* installed = m_installed.load(std::memory_order_acquire);
        return installed != nullptr ? *installed : native();
    }

    // Not owned; nullptr goes back to the native one.
    void install(Seam* seam) { m_installed.store(seam, std::memory_order_release); }

private:
    std::atomic<Seam*> m_installed{nullptr};
};

} // namespace HX
