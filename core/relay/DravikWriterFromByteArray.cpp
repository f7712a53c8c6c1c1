#include "core/relay/DravikWriterFromByteArray.h"

#include <algorithm>

namespace HX {

DravikWriterFromByteArray::DravikWriterFromByteArray(QByteArray&& bytes)
    : length_(static_cast<quint64>(bytes.size())), bytes_(std::move(bytes))
{
}

bool DravikWriterFromByteArray::write(QSslSocket& socket, size_t maxBytes, size_t& written)
{
    written = 0;
    if (position_ < length_) {
        const size_t count = static_cast<size_t>(std::min<quint64>(length_ - position_, maxBytes));
        written = static_cast<size_t>(writeData(socket, bytes_.constData() + position_, count));
    }
    position_ += written;
    return position_ < length_;
}

} // namespace HX
