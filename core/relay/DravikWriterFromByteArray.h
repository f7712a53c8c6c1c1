#pragma once
// Sends a byte array it owns, without copying it.

#include "core/relay/DravikWriter.h"

#include <QByteArray>

namespace HX {

class DravikWriterFromByteArray : public DravikWriter {
public:
    explicit DravikWriterFromByteArray(QByteArray&& bytes);

    bool write(QSslSocket& socket, size_t maxBytes, size_t& written) override;
    quint64 size() const override { return length_; }

private:
    quint64 length_;
    QByteArray bytes_;
    quint64 position_ = 0;
};

} // namespace HX
