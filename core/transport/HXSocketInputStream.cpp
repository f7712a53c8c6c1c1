#include "core/transport/HXSocketInputStream.h"

#include <QIODevice>

#include <algorithm>

namespace HX {

HXSocketInputStream::HXSocketInputStream(QIODevice* device, qint64 limit)
    : device_(device)
    , limit_(std::max<qint64>(0, limit))
{
}

HXSocketInputStream::~HXSocketInputStream() = default;

bool HXSocketInputStream::refill()
{
    if (!device_ || deviceRead_ >= limit_)
        return false;
    const int want = int(std::min<qint64>(limit_ - deviceRead_, kChunkSize));
    if (bufferCapacity_ < want) {
        // Small messages get a small buffer; the full chunk only when the message needs it.
        bufferCapacity_ = int(std::min<qint64>(limit_, kChunkSize));
        buffer_.reset(new char[size_t(bufferCapacity_)]);
    }
    const qint64 n = device_->read(buffer_.get(), want);
    if (n <= 0)
        return false;
    filled_ = int(n);
    position_ = 0;
    deviceRead_ += n;
    return true;
}

bool HXSocketInputStream::Next(const void** data, int* size)
{
    if (position_ >= filled_ && !refill())
        return false;
    *data = buffer_.get() + position_;
    *size = filled_ - position_;
    count_ += *size;
    position_ = filled_;
    return true;
}

void HXSocketInputStream::BackUp(int count)
{
    count = std::clamp(count, 0, position_);
    position_ -= count;
    count_ -= count;
}

bool HXSocketInputStream::Skip(int count)
{
    if (count < 0)
        return false;
    while (count > 0) {
        if (position_ >= filled_ && !refill())
            return false;
        const int step = std::min(count, filled_ - position_);
        position_ += step;
        count_ += step;
        count -= step;
    }
    return true;
}

int64_t HXSocketInputStream::ByteCount() const
{
    return count_;
}

} // namespace HX
