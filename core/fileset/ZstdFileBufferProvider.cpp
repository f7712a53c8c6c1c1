/*
 * Writes each released buffer to the file while holding the base's mutex, then puts it back on the
 * free list; a stream that went bad at open or at a write stays bad, so later releases and the
 * finish report it too.
 */
#include "core/fileset/ZstdFileBufferProvider.h"

#include <zstd.h>

namespace {
constexpr const char* kWriteFailed = "ZstdFileBufferProvider::releaseBuffer: Failed to write compressed data to file";
}

ZstdFileBufferProvider::ZstdFileBufferProvider(const std::string& outputPath)
    : m_output(outputPath, std::ios::binary | std::ios::out | std::ios::trunc)
{
    setMemoryConfig({ZSTD_CStreamOutSize(), 1});
}

void ZstdFileBufferProvider::releaseBuffer(std::string& buffer, bool acquireNew)
{
    Lock lock(m_mutex);
    if (!buffer.empty())
        m_output.write(buffer.data(), std::streamsize(buffer.size()));
    if (!m_output.good())
        reportAsyncError(lock, kWriteFailed);
    m_freeBuffers.push_back(std::move(buffer));
    // A moved-from string has unspecified content, so it is emptied explicitly.
    buffer.clear();
    m_condition.notify_one();
    if (acquireNew)
        buffer = acquireBufferLocked(lock);
}

void ZstdFileBufferProvider::finishImpl(Lock& lock)
{
    // Pushes out bytes the stream still holds, so that an error in these last writes shows in the
    // check below.
    m_output.flush();
    if (!m_output.good())
        reportAsyncError(lock, kWriteFailed);
}
