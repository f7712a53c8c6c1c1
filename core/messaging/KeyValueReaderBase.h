#pragma once
// Reads and watches keys of one key-value bucket. Obtained from
// MessagingControllerBase::createKeyValueReader; the caller owns it, the controller must
// outlive it. Survives reconnections: it binds again to each new connection.

#include "core/messaging/KeyValueResult.h"

#include <QByteArray>

#include <functional>
#include <stdexcept>

namespace msg {

// readKey of a reader not bound to a connection yet: it binds, and its watches start, with the
// next JetStream context. A std::logic_error, as every other failure of the reader.
class KeyValueNotBound : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class KeyValueReaderBase {
public:
    virtual ~KeyValueReaderBase() = default;

    // Throws std::out_of_range when the bucket does not hold the key, KeyValueNotBound while not
    // bound to a connection, std::logic_error for any other failure.
    virtual KeyValueResult readKey(const QByteArray& key) const = 0;
    // The callback runs on a watch thread of the reader: first with the current value (when
    // the key has one), then on every change; an empty value means deleted or purged. It
    // must not throw and must not wait for anything that waits for this reader. Watches end
    // with the reader.
    virtual void watchKey(const QByteArray& key,
                          std::function<void(const QByteArray& key, const QByteArray& value)> callback) = 0;
};

} // namespace msg
