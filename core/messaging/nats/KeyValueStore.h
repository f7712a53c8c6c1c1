#pragma once
// Readers and writers of one key-value bucket over the controller's JetStream context. They
// bind to each new context and let go of the store before a context is destroyed.

#include "core/messaging/KeyValueReaderBase.h"
#include "core/messaging/KeyValueWriterBase.h"

#include <QString>

#include <memory>

namespace msg::nats {

class MessagingController;

// Errors of the first bind reach the caller; the controller must outlive the result.
std::unique_ptr<KeyValueReaderBase> makeKeyValueReader(MessagingController* controller, const QString& bucket);
std::unique_ptr<KeyValueWriterBase> makeKeyValueWriter(MessagingController* controller, const QString& bucket);

} // namespace msg::nats
