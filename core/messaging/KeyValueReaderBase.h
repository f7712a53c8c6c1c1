#pragma once
// Reads and watches keys of one key-value bucket. Obtained from
// MessagingControllerBase::createKeyValueReader; the caller owns it, the controller must
// outlive it. Survives reconnections: it binds again to each new connection.

#include "core/messaging/KeyValueResult.h"

#include <QByteArray>

#include <functional>

namespace msg {

class KeyValueReaderBase {
public:
    virtual ~KeyValueReaderBase() = default;

    // Throws std::out_of_range when the bucket does not hold the key, std::logic_error for
    // any other failure (also while not bound to a connection).
    virtual KeyValueResult readKey(const QByteArray& key) const = 0;
    // The callback runs on a watch thread of the reader: first with the current value (when
    // the key has one), then on every change; an empty value means deleted or purged. It
    // must not throw and must not wait for anything that waits for this reader. Watches end
    // with the reader.
    virtual void watchKey(const QByteArray& key,
                          std::function<void(const QByteArray& key, const QByteArray& value)> callback) = 0;
};

} // namespace msg
