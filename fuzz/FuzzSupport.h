#pragma once
// What every fuzz target shares: the process set up as a test program would be (application
// object, unit-test flag, a private system root), and a small reader of the input that lets one
// target choose among several readers and take a few parameters from its first bytes.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace hxfuzz {

// Called from each target's LLVMFuzzerInitialize: makes the application object (kept for the
// whole run), sets the unit-test flag and points the system root at a fresh temporary folder.
void initialize(int* argc, char*** argv);
// initialize, then the daemon's start-up that registers meta types and the TLS defaults
// (in hxfuzz_daemon, for targets of the daemon's code).
void initializeDaemon(int* argc, char*** argv);

// The temporary folder the system root points at.
QString scratchFolder();

// Takes bytes from the front of the input; reads past the end give zeros.
class Input
{
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::uint8_t byte()
    {
        return m_pos < m_size ? m_data[m_pos++] : 0;
    }
    // Up to `max` bytes, the length taken from the next two bytes.
    QByteArray chunk(std::size_t max = 4096);
    // Whatever is left.
    QByteArray rest();
    bool empty() const { return m_pos >= m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

} // namespace hxfuzz
