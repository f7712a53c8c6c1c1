/*
 * Streams a file region to a socket in steps that the caller drives: write opens the file if
 * needed, refills the buffer once it is used up and hands over at most maxBytes. The region length
 * is fixed at construction, and remaining_ counts down from it to zero, when write returns false
 * and reports the total to the statistics callback. The completion callback is tied to destruction
 * instead.
 */
#include "core/relay/DravikWriterFromFile.h"

#include "core/foundation/Logger.h"

#include <QFileInfo>
#include <QSslSocket>

#include <algorithm>
#include <mutex>

namespace HX {

namespace {

std::mutex g_statsMutex;

// Built on first use; callers hold g_statsMutex for as long as they use the reference.
std::function<void(quint64)>& statsCallback()
{
    static std::function<void(quint64)> callback;
    return callback;
}

quint64 regionEnd(const QString& path, quint64 endOffset)
{
    return endOffset != 0 ? endOffset : static_cast<quint64>(QFileInfo(path).size());
}

quint64 regionLength(quint64 start, quint64 end)
{
    // A start at or past the end gives 0 instead of an unsigned wrap: start 100, end 40 yields 0.
    return end > start ? end - start : 0;
}

} // namespace

DravikWriterFromFile::DravikWriterFromFile(const QString& path, quint64 startOffset, quint64 endOffset)
    : DravikWriterFromFile(prepareFile(path, startOffset), startOffset, endOffset)
{
}

// Members are initialized in declaration order, so total_ reads the file name before file_ takes
// the pointer, and remaining_ copies a finished total_. Reordering the fields would break this.
DravikWriterFromFile::DravikWriterFromFile(std::unique_ptr<QFile> file, quint64 startOffset, quint64 endOffset)
    : total_(regionLength(startOffset, regionEnd(file->fileName(), endOffset))), file_(std::move(file)),
      startOffset_(startOffset), remaining_(total_)
{
}

DravikWriterFromFile::~DravikWriterFromFile()
{
    // An exception leaving a destructor would end the process.
    if (completion_) {
        try {
            completion_();
        } catch (const std::exception& e) {
            LOG_WARN("Exception from completion callback: %1", e.what());
        }
    }
}

std::unique_ptr<QFile> DravikWriterFromFile::prepareFile(const QString& path, quint64 startOffset)
{
    LOG_DEBUG("DravikWriterFromFile::prepareFile: path=%1 startOffset=%2", path, startOffset);
    return std::make_unique<QFile>(path);
}

void DravikWriterFromFile::statsOnCompletion(std::function<void(quint64)> callback)
{
    std::lock_guard<std::mutex> lock(g_statsMutex);
    statsCallback() = std::move(callback);
}

void DravikWriterFromFile::openFile()
{
    if (bufferPosition_ != 0 || file_->isOpen())
        return;
    if (!file_->open(QIODevice::ReadOnly))
        throwOnError("file open", *file_);
    const qint64 size = file_->size();
    // The comparison with startOffset_ comes first so that the subtraction cannot wrap. With a
    // start of 200 and a total of 800, only a file of exactly 1000 bytes passes.
    if (size < 0 || quint64(size) < startOffset_ || quint64(size) - startOffset_ != total_)
        throwOnError("file size consistency check", *file_);
    if (startOffset_ != 0 && !file_->seek(static_cast<qint64>(startOffset_)))
        throwOnError("file seek", *file_);
}

void DravikWriterFromFile::refill()
{
    const quint64 wanted = std::min(maxBufferSize_, remaining_);
    if (quint64(buffer_.size()) < wanted)
        buffer_.resize(static_cast<qsizetype>(wanted), '\0');
    // Bytes between bufferPosition_ and fill_ are not sent yet, and a read now would overwrite
    // them.
    if (bufferPosition_ != fill_)
        return;
    const qint64 n = file_->read(buffer_.data(), buffer_.size());
    // A file that ends before the region does (cut short while being sent) would leave the
    // owner calling for ever: that is a failed read too.
    if (n == -1 || n == 0)
        throwOnError("file read", *file_);
    fill_ = static_cast<quint64>(n);
    bufferPosition_ = 0;
}

bool DravikWriterFromFile::write(QSslSocket& socket, size_t maxBytes, size_t& written)
{
    openFile();
    if (remaining_ != 0) {
        refill();
        // With fill_ 65536, position 60000 and maxBytes 16384, this offers 5536 bytes.
        const size_t count = static_cast<size_t>(std::min<quint64>(fill_ - bufferPosition_, maxBytes));
        written = static_cast<size_t>(writeData(socket, buffer_.constData() + bufferPosition_, count));
        bufferPosition_ += written;
        remaining_ -= written;
        if (remaining_ != 0)
            return true;
    }
    std::function<void(quint64)> stats;
    {
        // The callback is copied under the lock and run outside it, so it may call
        // statsOnCompletion itself without deadlock.
        std::lock_guard<std::mutex> lock(g_statsMutex);
        stats = statsCallback();
    }
    // No statistics wanted is not an error of the transfer.
    if (stats)
        stats(total_);
    return false;
}

} // namespace HX
