#include "core/fileset/AbstractZstdBufferProvider.h"

#include "core/foundation/ProcessFlags.h"

#include <chrono>
#include <stdexcept>

namespace {
constexpr auto kWaitLimit = std::chrono::seconds(300);
// Waits are sliced so that a shutdown ends them promptly.
constexpr auto kWaitSlice = std::chrono::milliseconds(100);
} // namespace

void AbstractZstdBufferProvider::setMemoryConfig(const MemoryConfig& config)
{
    Lock lock(m_mutex);
    if (m_config.bufferCount != m_freeBuffers.size())
        throw std::logic_error("AbstractZstdBufferProvider::setMemoryConfig: cannot set another config while the "
                               "compression is in progress.");
    m_freeBuffers.resize(config.bufferCount);
    m_config = config;
}

AbstractZstdBufferProvider::MemoryConfig AbstractZstdBufferProvider::memoryConfig() const
{
    Lock lock(m_mutex);
    return m_config;
}

std::string AbstractZstdBufferProvider::acquireBuffer()
{
    Lock lock(m_mutex);
    return acquireBufferLocked(lock);
}

std::string AbstractZstdBufferProvider::acquireBufferLocked(Lock& lock)
{
    if (isShutdownRequested())
        throw std::runtime_error("S3 sync in progress, but application is going down");
    if (m_config.bufferSize == 0 || m_config.bufferCount == 0)
        throw std::logic_error("AbstractZstdBufferProvider memory configuration was not initialized");
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (m_freeBuffers.empty() && m_asyncError.empty()) {
        if (isShutdownRequested())
            throw std::runtime_error("S3 sync in progress, but application is going down");
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error("AbstractZstdBufferProvider buffer acquisition timeout");
        m_condition.wait_for(lock, kWaitSlice);
    }
    raiseAsyncError(lock);
    std::string buffer = std::move(m_freeBuffers.back());
    m_freeBuffers.pop_back();
    buffer.resize(m_config.bufferSize);
    return buffer;
}

void AbstractZstdBufferProvider::reportAsyncError(Lock&, const std::string& message)
{
    if (m_asyncError.empty())
        m_asyncError = message;
    m_condition.notify_all();
}

void AbstractZstdBufferProvider::raiseAsyncError(Lock&)
{
    if (m_asyncError.empty())
        return;
    const std::string message = std::move(m_asyncError);
    m_asyncError.clear();
    throw std::runtime_error(message);
}

void AbstractZstdBufferProvider::finish()
{
    Lock lock(m_mutex);
    if (m_finished)
        throw std::logic_error("AbstractZstdBufferProvider is already finished");
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (m_freeBuffers.size() != m_config.bufferCount && m_asyncError.empty()) {
        if (isShutdownRequested())
            throw std::runtime_error("S3 sync in progress, but application is going down");
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error(
                "AbstractZstdBufferProvider::finish: timeout waiting for all the buffers to get flushed");
        m_condition.wait_for(lock, kWaitSlice);
    }
    raiseAsyncError(lock);
    finishImpl(lock);
    raiseAsyncError(lock);
    m_finished = true;
}

bool AbstractZstdBufferProvider::isFinished() const
{
    Lock lock(m_mutex);
    return m_finished;
}
