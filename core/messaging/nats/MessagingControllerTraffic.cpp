// The traffic side of the bus controller: native messages, requests, replies, publishing,
// subscriptions and their delivery, library errors, and the key-value factories.
#include "core/messaging/nats/MessagingController.h"

#include "core/foundation/Logger.h"
#include "core/foundation/Utilities.h"
#include "core/messaging/nats/KeyValueStore.h"

#include <QThread>

#include <stdexcept>

namespace msg::nats {

namespace {

// What a delivered message costs besides its bytes (the records around it, its headers).
constexpr qint64 kMessageOverhead = 512;

void setHeaders(natsMsg* message, const Headers& headers)
{
    for (const auto& [name, value] : headers)
        natsMsgHeader_Set(message, name.c_str(), value.c_str());
}

} // namespace

std::shared_ptr<void> MessagingController::ownNatsMessage(natsMsg* message)
{
    return std::shared_ptr<void>(message, [](void* m) { natsMsg_Destroy(static_cast<natsMsg*>(m)); });
}

std::shared_ptr<natsMsg> MessagingController::toNatsMessage(const Message& message)
{
    if (message.nativeHandle())
        return std::static_pointer_cast<natsMsg>(message.nativeHandle());
    natsMsg* created = nullptr;
    const natsStatus s = natsMsg_Create(&created, message.subject().constData(), nullptr, message.payload().constData(),
                                        int(message.payload().size()));
    if (s != NATS_OK)
        throw std::logic_error(natsStatus_GetText(s));
    return std::static_pointer_cast<natsMsg>(ownNatsMessage(created));
}

Message MessagingController::fromNatsMessage(natsMsg* message)
{
    return fromNatsMessage(message, ownNatsMessage(message));
}

Message MessagingController::fromNatsMessage(natsMsg* message, std::shared_ptr<void> handle)
{
    QByteArray subject(natsMsg_GetSubject(message));
    QByteArray payload(natsMsg_GetData(message), natsMsg_GetDataLength(message));
    return Message(std::move(subject), std::move(payload), std::move(handle), ucgid_t());
}

void MessagingController::setClientMessageSecurityHandler(std::unique_ptr<ClientMessageSecurityHandlerBase> handler)
{
    std::lock_guard lock(m_lock);
    m_clientHandler = std::move(handler);
}

void MessagingController::setServerMessageSecurityHandler(std::unique_ptr<ServerMessageSecurityHandlerBase> handler)
{
    std::lock_guard lock(m_lock);
    m_serverHandler = std::move(handler);
}

Message MessagingController::request(const Message& request, const std::chrono::milliseconds& timeout,
                                     const Headers& headers)
{
    // Installed once at start-up before any traffic; the handler guards its own state.
    ClientMessageSecurityHandlerBase* handler = m_clientHandler.get();
    if (!handler)
        throw std::logic_error("No message security handler set");
    for (int attempt = 0; attempt < 2; ++attempt) {
        NativeConnection connection = currentConnection();
        if (!connection)
            throw std::logic_error("Nats is not connected.");
        auto [toSend, replyIV] = handler->encryptRequest(request);
        const std::shared_ptr<natsMsg> native = toNatsMessage(toSend);
        setHeaders(native.get(), headers);
        natsMsg* reply = nullptr;
        const natsStatus s = natsConnection_RequestMsg(&reply, connection.get(), native.get(), timeout.count());
        if (s == NATS_OK)
            return handler->decryptReply(fromNatsMessage(reply), replyIV);
        if (s == NATS_TIMEOUT && attempt == 0) {
            // The caller only looks; dropping the connection and the reconnection it starts
            // belong to the controller's thread, whose timers they use. The caller's reference
            // goes with the drop, so a dead connection never drains on the caller's thread.
            int count = 0;
            if (!isStale(connection.get(), &count))
                continue;
            if (QThread::currentThread() == thread())
                dropStaleConnection(std::move(connection), count);
            else
                QMetaObject::invokeMethod(
                    this, [this, connection = std::move(connection), count]() mutable {
                        dropStaleConnection(std::move(connection), count);
                    },
                    Qt::QueuedConnection);
            throw std::logic_error("Timeout");
        }
        throw std::logic_error(natsStatus_GetText(s));
    }
    throw std::logic_error("Timeout");
}

void MessagingController::reply(const Message& request, const QByteArray& payload, const Headers& headers)
{
    const NativeConnection connection = currentConnection();
    if (!connection)
        throw std::logic_error("Nats::Message::reply: No NATS connection");
    natsMsg* requestNative = static_cast<natsMsg*>(request.nativeHandle().get());
    const char* replySubject = requestNative ? natsMsg_GetReply(requestNative) : nullptr;
    if (!replySubject || !*replySubject)
        throw std::logic_error("Nats::Message::reply: No reply subject found");
    Message answer;
    try {
        std::lock_guard lock(m_lock);
        if (m_clientHandler)
            answer = m_clientHandler->encryptReply(request, payload);
        else if (m_serverHandler)
            answer = m_serverHandler->encryptReply(request, payload);
        else
            throw std::logic_error("No message security handler set");
    } catch (const std::logic_error& e) {
        // A reply that cannot be protected (the key changed while the command ran, say): the
        // requester hears at once that the command ran, not a refusal it would take for one
        // that did not, nor a request left to time out.
        replyRanUnprotected(replySubject, e.what());
        throw;
    }
    const std::shared_ptr<natsMsg> native = toNatsMessage(answer);
    setHeaders(native.get(), headers);
    LOG_TRACE("[%1] replying to %2 with %3 bytes", "reply", request.subject(), payload.size());
    const natsStatus s = natsConnection_PublishMsg(connection.get(), native.get());
    if (s != NATS_OK) {
        replyWithNoResponder(replySubject);
        throw std::logic_error(qstr("%1: sending a fake 'no responder' reply.", natsStatus_GetText(s)).toStdString());
    }
}

RequestCheck MessagingController::awaitRequestRecorded(const Message& request, QString* why)
{
    // Without the lock: the wait may cover a sync of the disk, and deliveries must go on
    // meanwhile. The handler is installed once before any traffic and guards its own state.
    ClientMessageSecurityHandlerBase* handler = m_clientHandler.get();
    QString reason;
    const RequestCheck check = handler ? handler->awaitRecorded(request, &reason) : RequestCheck::NotChecked;
    if (check != RequestCheck::Recorded) {
        if (!handler)
            reason = QStringLiteral("no message security handler set");
        auto* native = static_cast<natsMsg*>(request.nativeHandle().get());
        const char* replySubject = native ? natsMsg_GetReply(native) : nullptr;
        if (replySubject && *replySubject)
            replyWithNoResponder(replySubject);
    }
    if (why)
        *why = reason;
    return check;
}

void MessagingController::replyWithHeaders(const QByteArray& replySubject,
                                           std::initializer_list<std::pair<const char*, QByteArray>> headers) const
{
    const NativeConnection connection = currentConnection();
    if (!connection)
        return;
    natsMsg* message = nullptr;
    if (natsMsg_Create(&message, replySubject.constData(), nullptr, nullptr, 0) != NATS_OK)
        return;
    for (const auto& [key, value] : headers)
        natsMsgHeader_Set(message, key, value.constData());
    natsConnection_PublishMsg(connection.get(), message);
    natsMsg_Destroy(message);
}

void MessagingController::replyWithNoResponder(const QByteArray& replySubject) const
{
    replyWithHeaders(replySubject, {{"Status", QByteArrayLiteral("503")}});
}

void MessagingController::replyRanUnprotected(const QByteArray& replySubject, const char* why) const
{
    replyWithHeaders(replySubject, {{"Nats-Service-Error-Code", QByteArrayLiteral("500")},
                                    {"Nats-Service-Error",
                                     QByteArray("the command ran; its answer could not be protected: ") + why}});
}

void MessagingController::replyError(const Message& request, int code, const std::string& description,
                                     const QByteArray& payload, const Headers& headers)
{
    Headers copy = headers;
    copy.emplace("Nats-Service-Error-Code", std::to_string(code));
    copy.emplace("Nats-Service-Error", description);
    reply(request, payload, copy);
}

void MessagingController::publish(const Message& message)
{
    static const char* const op = "publish";
    const int attempts = 3;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        // Each attempt sends the message again on the connection of the moment: one that
        // failed to flush may have been replaced meanwhile, and its buffer went with it.
        const NativeConnection connection = currentConnection();
        if (!connection) {
            LOG_FATAL("MessagingController::publish: NATS is not connected");
            return;
        }
        natsStatus s = NATS_OK;
        try {
            const std::shared_ptr<natsMsg> native = toNatsMessage(Message(message.subject(), message.payload()));
            s = natsConnection_PublishMsg(connection.get(), native.get());
        } catch (const std::logic_error&) {
            s = NATS_NO_MEMORY;
        }
        if (s == NATS_OK)
            s = natsConnection_FlushTimeout(connection.get(), 100);
        if (s == NATS_OK) {
            if (attempt > 1)
                LOG_INFO("[%1] published message to subject %2 (back to normal, state is %3)", op, message.subject(),
                         natsConnection_Status(connection.get()));
            return;
        }
        const int left = attempts - attempt;
        const int state = natsConnection_Status(connection.get());
        if (left > 0) {
            LOG_INFO("[%1] Error publishing to NATS subject %2: %3 (retries left %4), connection state %5", op,
                     message.subject(), natsStatus_GetText(s), left, state);
        } else {
            LOG_FATAL("[%1] Error publishing to NATS subject %2: %3 (retries left %4), connection state %5", op,
                      message.subject(), natsStatus_GetText(s), left, state);
            return;
        }
        HX::Utilities::msleep(m_timings.publishRetryPause);
    }
}

void MessagingController::addEncryptedSubject(const QByteArray& subjectPattern)
{
    std::lock_guard lock(m_lock);
    // Matched against the whole subject (see decryptMessage).
    m_encryptedSubjects.insert(subjectPattern,
                               QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(subjectPattern))));
    m_protectedSubjects.clear();
}

bool MessagingController::isProtectedSubject(const QByteArray& subject) const
{
    // A flood comes on a few subjects: each is matched once, not once per message. Bounded, as
    // a sender may vary them at will.
    const auto known = m_protectedSubjects.constFind(subject);
    if (known != m_protectedSubjects.constEnd())
        return known.value();
    const QString text = QString::fromUtf8(subject);
    bool found = false;
    for (auto it = m_encryptedSubjects.cbegin(); it != m_encryptedSubjects.cend() && !found; ++it) {
        // The whole subject must match: a pattern found inside a longer subject names another
        // subject, whose protection is not this pattern's to decide.
        found = it.value().match(text).hasMatch();
    }
    if (m_protectedSubjects.size() >= kProtectedSubjectsKept)
        m_protectedSubjects.clear();
    m_protectedSubjects.insert(subject, found);
    return found;
}

Message MessagingController::decryptMessage(const Message& message) const
{
    if (!isProtectedSubject(message.subject()))
        return message;
    if (m_clientHandler)
        return m_clientHandler->decryptRequest(message);
    if (m_serverHandler)
        return m_serverHandler->decryptRequest(message);
    throw std::logic_error(qstr("Message %1 should be decrypted but no security handler is set", message.subject())
                               .toStdString());
}

void MessagingController::subscribeTo(Subscription* subscription)
{
    std::lock_guard lock(m_lock);
    try {
        connect(subscription, &QObject::destroyed, this, [this](QObject* gone) { removeSubscription(gone); },
                Qt::DirectConnection);
        NativeSubscription native = natsSubscribe(subscription);
        m_subscriptions.push_back(Entry{subscription, std::move(native)});
    } catch (const std::exception& e) {
        LOG_FATAL("[NATS] catastrophic error on %1: %2", "subscribeTo", e.what());
    }
}

void MessagingController::removeSubscription(QObject* subscription)
{
    std::lock_guard lock(m_lock);
    std::erase_if(m_subscriptions, [subscription](const Entry& entry) { return entry.subscription == subscription; });
}

void MessagingController::EndSubscription::operator()(natsSubscription* subscription) const
{
    if (!subscription)
        return;
    if (owner) {
        std::lock_guard guard(owner->m_namesLock);
        owner->m_subscriptionNames.remove(subscription);
    }
    natsSubscription_Unsubscribe(subscription);
    natsSubscription_Destroy(subscription);
}

MessagingController::NativeSubscription MessagingController::held(natsSubscription* native, const QByteArray& subject)
{
    {
        std::lock_guard guard(m_namesLock);
        m_subscriptionNames.insert(native, {subject, quint64(natsSubscription_GetID(native))});
    }
    return NativeSubscription(native, EndSubscription{this});
}

QString MessagingController::describeSubscription(const natsSubscription* subscription) const
{
    if (!subscription)
        return QString();
    std::lock_guard guard(m_namesLock);
    const auto it = m_subscriptionNames.constFind(subscription);
    if (it == m_subscriptionNames.constEnd())
        return QStringLiteral("(a key watch's or one already ended)");
    return qstr("%1 - %2", it->first.left(200), it->second);
}

void MessagingController::subscriptionComplete(void* closure)
{
    auto* controller = static_cast<MessagingController*>(closure);
    std::lock_guard guard(controller->m_deliveryLock);
    --controller->m_liveDeliveries;
    controller->m_deliveriesDone.notify_all();
}

void MessagingController::trackDeliveries(natsSubscription* native)
{
    std::lock_guard guard(m_deliveryLock);
    if (natsSubscription_SetOnCompleteCB(native, &MessagingController::subscriptionComplete, this) == NATS_OK)
        ++m_liveDeliveries;
}

MessagingController::NativeSubscription MessagingController::natsSubscribe(Subscription* subscription)
{
    static const char* const op = "natsSubscribe";
    const NativeConnection connection = currentConnection();
    if (!connection)
        return {nullptr, EndSubscription{this}};
    const Subscription::Configuration& c = subscription->configuration();
    natsSubscription* native = nullptr;
    if (c.stream.isEmpty()) {
        const natsStatus s = natsConnection_Subscribe(&native, connection.get(), c.subject.constData(),
                                                      &MessagingController::msgHandler, this);
        if (s != NATS_OK) {
            sayRepeated(LogLevel::WARN, qstr("subscribe %1 %2", c.subject, int(s)),
                        qstr("[NATS] Error Subscribing to subject <%1>: %2", c.subject, natsStatus_GetText(s)), true);
            return {nullptr, EndSubscription{this}};
        }
        trackDeliveries(native);
        return held(native, c.subject);
    }
    if (!m_jetStream) {
        sayRepeated(LogLevel::WARN, qstr("js_Subscribe %1 %2 no context", c.stream, c.consumer),
                    qstr("[NATS] js_Subscribe failed to subject '%1' stream %2 consumer %3, ns: %4, status text: %5, "
                         "lastError: %6, jerr %7",
                         c.subject, c.stream, c.consumer, int(NATS_INVALID_ARG), "no JetStream context", "", 0),
                    true);
        return {nullptr, EndSubscription{this}};
    }
    jsSubOptions subOptions;
    natsStatus s = jsSubOptions_Init(&subOptions);
    if (s != NATS_OK) {
        LOG_FATAL("[%1] jsSubOptions_Init failed: %2", op, natsStatus_GetText(s));
        return {nullptr, EndSubscription{this}};
    }
    const QByteArray deliverSubject = c.stream + "_ds_" + c.consumer;
    if (!c.consumer.isEmpty()) {
        jsConsumerConfig config;
        s = jsConsumerConfig_Init(&config);
        if (s != NATS_OK) {
            LOG_FATAL("[%1] jsConsumerConfig_Init failed: %2", op, natsStatus_GetText(s));
            return {nullptr, EndSubscription{this}};
        }
        config.Durable = c.consumer.constData();
        config.DeliverSubject = deliverSubject.constData();
        config.AckWait = m_ackWaitNs;
        config.InactiveThreshold = 2592000000000000LL;
        // The receiver acknowledges a batch once it is stored: as many as a receiver's budget
        // holds may wait for that (the server's default of 1,000 would make every burst a crawl
        // of small writes). What is past the budget of the moment is left to the stream. The
        // server updates a consumer made with its default.
        config.MaxAckPending = DeliveryBudget::kPerReceiver.messages;
        jsConsumerInfo* info = nullptr;
        jsErrCode jerr = jsErrCode(0);
        s = js_AddConsumer(&info, m_jetStream.get(), c.stream.constData(), &config, nullptr, &jerr);
        jsConsumerInfo_Destroy(info);
        if (s != NATS_OK) {
            // Retried every interval (a stream the server has not made yet, say): once, then summed.
            sayRepeated(
                LogLevel::WARN, qstr("consumer %1 %2 %3 %4", c.stream, c.consumer, int(s), int(jerr)),
                qstr("[%1] Error creating consumer in stream: %2, jerr = %3", op, natsStatus_GetText(s), int(jerr)),
                true);
            return {nullptr, EndSubscription{this}};
        }
        LOG_DEBUG("[%1] Consumer %2 created in stream %3", op, c.consumer, c.stream);
        subOptions.Consumer = c.consumer.constData();
        subOptions.Config = config;
    }
    subOptions.Stream = c.stream.constData();
    // Acknowledged by the receiver once it keeps the message (acknowledge), never as the
    // callback returns: the message is then only queued for the receiver's thread.
    subOptions.ManualAck = true;
    const QByteArray subject = c.subject.isEmpty() ? QByteArray(">") : c.subject;
    jsErrCode jerr = jsErrCode(0);
    s = js_Subscribe(&native, m_jetStream.get(), subject.constData(), &MessagingController::msgHandler, this, nullptr,
                     &subOptions, &jerr);
    if (s != NATS_OK) {
        natsStatus last = NATS_OK;
        const char* lastError = nats_GetLastError(&last);
        sayRepeated(LogLevel::WARN, qstr("js_Subscribe %1 %2 %3 %4", c.stream, c.consumer, int(s), int(jerr)),
                    qstr("[NATS] js_Subscribe failed to subject '%1' stream %2 consumer %3, ns: %4, status text: %5, "
                         "lastError: %6, jerr %7",
                         subject, c.stream, c.consumer, int(s), natsStatus_GetText(s), lastError, int(jerr)),
                    true);
        return {nullptr, EndSubscription{this}};
    }
    LOG_DEBUG("[%1] Created subscription %2 to consumer %3 in stream %4", op, quint64(natsSubscription_GetID(native)),
              c.consumer, c.stream);
    trackDeliveries(native);
    return held(native, subject);
}

void MessagingController::renewSubscriptions()
{
    std::lock_guard lock(m_lock);
    for (Entry& entry : m_subscriptions) {
        entry.native.reset();
        entry.native = natsSubscribe(entry.subscription);
    }
}

void MessagingController::retrySubscriptions()
{
    {
        std::lock_guard guard(m_linesLock);
        m_lines.sayDueSums();
        m_retriedLines.sayDueSums();
    }
    if (!currentConnection())
        return;
    std::lock_guard lock(m_lock);
    for (Entry& entry : m_subscriptions) {
        if (entry.native)
            continue;
        const Subscription::Configuration& c = entry.subscription->configuration();
        sayRepeated(LogLevel::INFO, qstr("retry %1 %2 %3", c.subject, c.stream, c.consumer),
                    qstr("[NATS] Trying to subscribe again to subject '%1', stream: %2, consumer: %3", c.subject,
                         c.stream, c.consumer),
                    true);
        entry.native = natsSubscribe(entry.subscription);
    }
}

const void* MessagingController::budgetKey(const Subscription* subscription, const char* subject)
{
    // Below a pattern's closing wildcard, subjects of the pattern's own depth (the server's
    // commands on "client.<id>.>") keep a budget apart from deeper ones, which anyone who may
    // publish there can send at will and the receiver refuses.
    const QByteArray& pattern = subscription->configuration().subject;
    if (!pattern.endsWith(".>") || !subject)
        return subscription;
    const qsizetype depth = pattern.count('.') + 1;
    const qsizetype tokens = QByteArray::fromRawData(subject, qsizetype(qstrlen(subject))).count('.') + 1;
    return tokens == depth ? static_cast<const void*>(subscription)
                           : static_cast<const void*>(reinterpret_cast<const char*>(subscription) + 1);
}

void MessagingController::msgHandler(natsConnection*, natsSubscription* subscription, natsMsg* message, void* closure)
{
    static_cast<MessagingController*>(closure)->onMessage(subscription, message);
}

void MessagingController::onMessage(natsSubscription* subscription, natsMsg* message)
{
    std::lock_guard lock(m_lock);
    m_errorCount = 0;
    const Entry* found = nullptr;
    for (const Entry& entry : m_subscriptions)
        if (entry.native.get() == subscription) {
            found = &entry;
            break;
        }
    if (found && found->subscription && !found->subscription->configuration().stream.isEmpty()) {
        onStreamMessage(found->subscription, message);
        return;
    }
    const QByteArray replySubject(natsMsg_GetReply(message) ? natsMsg_GetReply(message) : "");
    // What the receiver's copy holds until it is done: the payload, and the library's own,
    // which stays with it for the reply.
    const qint64 size = natsMsg_GetDataLength(message);
    std::shared_ptr<void> token;
    if (found && found->subscription) {
        const void* receiver = budgetKey(found->subscription, natsMsg_GetSubject(message));
        token = m_budget.admit(receiver, 2 * size + kMessageOverhead);
        if (!token) {
            const DeliveryBudget::Limits used = m_budget.used(receiver);
            const QByteArray& pattern = found->subscription->configuration().subject;
            // In one pass: the subject is the sender's choice, and may hold "%6".
            sayRepeated(LogLevel::WARN, qstr("full %1", pattern),
                        QStringLiteral("[NATS] %1 messages (%2 bytes) wait for the receiver of '%3' already: the message "
                                       "on %4 (%5 bytes) is %6")
                            .arg(QString::number(used.messages), QString::number(used.bytes), QString::fromUtf8(pattern),
                                 QString::fromUtf8(QByteArray(natsMsg_GetSubject(message)).left(200)),
                                 QString::number(size), QStringLiteral("dropped")));
            if (!replySubject.isEmpty())
                replyWithNoResponder(replySubject);
            natsMsg_Destroy(message);
            return;
        }
    }
    std::shared_ptr<void> owned = ownNatsMessage(message);
    const Message delivered =
        fromNatsMessage(message, token ? std::shared_ptr<void>(owned.get(), [owned, token](void*) {}) : owned);
    try {
        const Message plain = decryptMessage(delivered);
        if (!found || !found->subscription) {
            sayRepeated(LogLevel::WARN, qstr("unsubscribed %1", delivered.subject().left(200)),
                        qstr("[NATS] No subscription for message with subject <%1>", delivered.subject().left(200)));
            return;
        }
        Q_EMIT found->subscription->messageReceived(plain);
    } catch (const CertificateRevoked& revoked) {
        const NativeConnection connection = currentConnection();
        natsMsg* answer = nullptr;
        if (connection && !replySubject.isEmpty()
            && natsMsg_Create(&answer, replySubject.constData(), nullptr, nullptr, 0) == NATS_OK) {
            natsMsgHeader_Set(answer, "Error-Status", "1");
            natsConnection_PublishMsg(connection.get(), answer);
            natsMsg_Destroy(answer);
        }
        LOG_INFO("certificate with serial <%1> was revoked", revoked.serial());
    } catch (const std::logic_error& e) {
        // Whoever may publish on the device's subjects can send these at will (a forgery, a
        // replay, a request under a key the device does not have yet): once per cause, then summed.
        // Summed by the cause: the figures in its text (a length the sender chose) vary at will.
        QByteArray cause("refused ");
        for (const char* c = e.what(); *c; ++c) {
            if (*c < '0' || *c > '9')
                cause += *c;
            else if (!cause.endsWith('#'))
                cause += '#';
        }
        sayRepeated(LogLevel::WARN, QString::fromUtf8(cause), qstr("[NATS] MessagingController::onMessage <%1>", e.what()));
        if (!replySubject.isEmpty())
            replyWithNoResponder(replySubject);
    }
}

namespace {

// The handle of a stream message: the library's message, owned, with the receiver's share of
// the delivery budget. Its type marks the messages `acknowledge` may answer for.
struct StreamDelivery {
    std::shared_ptr<void> token;
    void operator()(void* message) const { natsMsg_Destroy(static_cast<natsMsg*>(message)); }
};

} // namespace

void MessagingController::onStreamMessage(Subscription* subscription, natsMsg* message)
{
    const qint64 size = natsMsg_GetDataLength(message);
    const void* receiver = budgetKey(subscription, natsMsg_GetSubject(message));
    // The receiver holds its copy until the message is kept, so the budget bounds what the
    // stream has handed and not yet heard of.
    std::shared_ptr<void> token = m_budget.admit(receiver, size + kMessageOverhead);
    if (!token) {
        const DeliveryBudget::Limits used = m_budget.used(receiver);
        const QByteArray& pattern = subscription->configuration().subject;
        sayRepeated(LogLevel::WARN, qstr("full %1", pattern),
                    QStringLiteral("[NATS] %1 messages (%2 bytes) wait for the receiver of '%3' already: the message "
                                   "on %4 (%5 bytes) is %6")
                        .arg(QString::number(used.messages), QString::number(used.bytes), QString::fromUtf8(pattern),
                             QString::fromUtf8(QByteArray(natsMsg_GetSubject(message)).left(200)),
                             QString::number(size), QStringLiteral("left to the stream to deliver again")));
        // Not acknowledged, unread: the server delivers it again after the delay, once the
        // receiver may have room (at once, it would come straight back to the full receiver).
        natsMsg_NakWithDelay(message, m_timings.redeliveryDelay.count(), nullptr); // milliseconds
        natsMsg_Destroy(message);
        return;
    }
    const Message delivered = fromNatsMessage(message, std::shared_ptr<void>(message, StreamDelivery{std::move(token)}));
    try {
        Q_EMIT subscription->messageReceived(decryptMessage(delivered));
    } catch (const std::exception& e) {
        static const QRegularExpression figures(QStringLiteral("\\d+"));
        sayRepeated(LogLevel::WARN,
                    QStringLiteral("refused stream ") + QString::fromUtf8(e.what()).replace(figures, QStringLiteral("#")),
                    qstr("[NATS] MessagingController::onMessage <%1>", e.what()));
        // It can never be delivered: consumed, or the stream would bring it back for ever.
        // (Inside the callback the message's subscription still lives.)
        natsMsg_Ack(message, nullptr);
    }
}

void MessagingController::acknowledge(const std::vector<Message>& messages)
{
    NativeConnection connection = currentConnection();
    if (!connection)
        return; // the stream delivers them again
    for (const Message& message : messages) {
        if (!std::get_deleter<StreamDelivery>(message.nativeHandle()))
            continue;
        // By the reply subject, which any connection of the account may answer: the message's
        // own acknowledgement would read its subscription, gone with a connection change.
        const char* reply = natsMsg_GetReply(static_cast<natsMsg*>(message.nativeHandle().get()));
        if (reply && *reply)
            natsConnection_PublishString(connection.get(), reply, "+ACK");
    }
    // A connection replaced meanwhile drains as its last reference goes: in the controller's
    // thread, never in the receiver's.
    if (QThread::currentThread() != thread())
        QMetaObject::invokeMethod(this, [connection = std::move(connection)] { Q_UNUSED(connection); },
                                  Qt::QueuedConnection);
}

std::chrono::milliseconds MessagingController::acknowledgementWait() const
{
    return std::chrono::milliseconds(m_ackWaitNs / 1000000LL);
}

std::unique_ptr<KeyValueReaderBase> MessagingController::createKeyValueReader(const QString& bucket) const
{
    return makeKeyValueReader(const_cast<MessagingController*>(this), bucket);
}

std::unique_ptr<KeyValueWriterBase> MessagingController::createKeyValueWriter(const QString& bucket) const
{
    return makeKeyValueWriter(const_cast<MessagingController*>(this), bucket);
}

} // namespace msg::nats
