#pragma once
// Supplies output buffers to the zstd compressor and takes them back filled. A subclass decides
// where the bytes go (releaseBuffer); a provider that hands buffers on from another thread
// reports its failures with reportAsyncError, and the compressing thread sees them at the next
// acquire or at finish. Every wait is bounded (300 seconds) and ends at once on shutdown.
// acquire, release and finish are safe between threads.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

class AbstractZstdBufferProvider {
public:
    struct MemoryConfig {
        std::size_t bufferSize = 0;
        std::size_t bufferCount = 0;
    };
    using Lock = std::unique_lock<std::mutex>;

    virtual ~AbstractZstdBufferProvider() = default;

    // Hands the buffer's bytes on and returns the buffer to the free list; with acquireNew the
    // variable then holds a fresh free buffer.
    virtual void releaseBuffer(std::string& buffer, bool acquireNew) = 0;
    // Not used in this system.
    virtual void setSizeHint(std::size_t) {}

    // Only while no buffer is out.
    void setMemoryConfig(const MemoryConfig& config);
    MemoryConfig memoryConfig() const;
    // A free buffer of the configured size.
    std::string acquireBuffer();
    // Records the first error only.
    void reportAsyncError(Lock& lock, const std::string& message);
    // Waits for every buffer, raises a recorded error, runs finishImpl; once only.
    void finish();
    bool isFinished() const;

protected:
    // Called with the mutex held.
    virtual void finishImpl(Lock&) {}
    std::string acquireBufferLocked(Lock& lock);
    // Throws and clears a recorded error.
    void raiseAsyncError(Lock& lock);

    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    std::vector<std::string> m_freeBuffers;
    MemoryConfig m_config;
    std::string m_asyncError;
    bool m_finished = false;
};
