#pragma once
// Writes keys of one key-value bucket. Obtained from
// MessagingControllerBase::createKeyValueWriter; the caller owns it, the controller must
// outlive it.

#include <QByteArray>

namespace msg {

class KeyValueWriterBase {
public:
    virtual ~KeyValueWriterBase() = default;

    // Both throw std::runtime_error while no connection is bound and std::logic_error when
    // the bus refuses. Removing a key that does not exist is no error.
    virtual void store(const QByteArray& key, const QByteArray& value) = 0;
    virtual void remove(const QByteArray& key) = 0;
};

} // namespace msg
