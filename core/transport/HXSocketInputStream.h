#pragma once
// A protobuf zero-copy input stream over a Qt device that hands out exactly `limit` bytes of
// it, so the parser never reads into a following frame. Reads go through one chunk buffer
// (at most 512 KiB) and are never gathered into a single array. Not owned: the device, which
// the calling thread must own for the stream's life.

#include <google/protobuf/io/zero_copy_stream.h>

#include <QtGlobal>

#include <memory>

class QIODevice;

namespace HX {

class HXSocketInputStream : public google::protobuf::io::ZeroCopyInputStream {
public:
    static constexpr int kChunkSize = 524288;

    HXSocketInputStream(QIODevice* device, qint64 limit);
    ~HXSocketInputStream() override;

    bool Next(const void** data, int* size) override;
    void BackUp(int count) override;
    bool Skip(int count) override;
    int64_t ByteCount() const override;

    // Bytes of the limit not yet taken from the device.
    qint64 unreadOnDevice() const { return limit_ - deviceRead_; }

private:
    // Refills the buffer from the device; false at the limit, on a device error or when the
    // device has nothing (it would have nothing on the next call either).
    bool refill();

    QIODevice* device_;
    std::unique_ptr<char[]> buffer_;
    int bufferCapacity_ = 0;
    int filled_ = 0;
    int position_ = 0;
    qint64 limit_;
    qint64 deviceRead_ = 0;
    int64_t count_ = 0;
};

} // namespace HX
