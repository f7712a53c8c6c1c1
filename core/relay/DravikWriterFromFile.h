#pragma once
// Sends the region from a start offset to the end of a file through a read buffer of at most
// 64 KiB, reading only once the buffer has been fully handed over. The file is opened on the
// first write; it must then still end where the region ends.

#include "core/relay/DravikWriter.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>

namespace HX {

class DravikWriterFromFile : public DravikWriter {
public:
    // An end offset of 0 stands for the file's size now.
    DravikWriterFromFile(const QString& path, quint64 startOffset, quint64 endOffset);
    DravikWriterFromFile(std::unique_ptr<QFile> file, quint64 startOffset, quint64 endOffset);
    // Runs the completion callback (sent or not).
    ~DravikWriterFromFile() override;

    bool write(QSslSocket& socket, size_t maxBytes, size_t& written) override;
    quint64 size() const override { return total_; }

    // Runs when this writer is destroyed; a standard exception from it is logged.
    void completionCallback(std::function<void()> callback) { completion_ = std::move(callback); }

    static std::unique_ptr<QFile> prepareFile(const QString& path, quint64 startOffset);
    // Told the size of every file writer that has handed over its whole region; process-wide,
    // set once before serving starts.
    static void statsOnCompletion(std::function<void(quint64)> callback);

    static constexpr quint64 maxBufferSize_ = 65536;

private:
    void openFile();
    void refill();

    quint64 total_;
    std::unique_ptr<QFile> file_;
    quint64 startOffset_;
    quint64 remaining_;
    QByteArray buffer_;
    quint64 fill_ = 0;
    quint64 bufferPosition_ = 0;
    std::function<void()> completion_;
};

} // namespace HX
