#pragma once
// A value read from a key-value bucket with the time its entry was created.

#include <QByteArray>
#include <QDateTime>

namespace msg {

struct KeyValueResult {
    QByteArray value;
    // UTC, millisecond precision.
    QDateTime created;
};

} // namespace msg
