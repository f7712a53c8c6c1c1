/*
 * Reads, watches and writes keys of a JetStream key-value bucket, and keeps that going while the
 * connection comes and goes. The factories at the end bind a reader or writer to the controller's
 * current context, then connect it to the controller's signals: a new context opens the store
 * again, a context going down releases it. A reader's watches outlive the store, so a rebind
 * restarts them. Each running watch has its own thread, which calls the callback. Locks are taken
 * in the order reader first, then watch record.
 */
#include "core/messaging/nats/KeyValueStore.h"

#include "core/foundation/Logger.h"
#include "core/messaging/nats/MessagingController.h"

#include <QObject>

#include <list>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace msg::nats {

namespace {

using Store = std::unique_ptr<kvStore, void (*)(kvStore*)>;

// A deleted or purged key gives an empty array, so watchers see a removal and an empty value
// alike. Otherwise the bytes are copied with their length, and the result stays valid after the
// entry is destroyed.
QByteArray getValue(kvEntry* entry)
{
    const kvOperation op = kvEntry_Operation(entry);
    if (op == kvOp_Delete || op == kvOp_Purge)
        return {};
    return QByteArray(static_cast<const char*>(kvEntry_Value(entry)), kvEntry_ValueLen(entry));
}

QString threadName(std::thread::id id)
{
    std::ostringstream text;
    text << id;
    return QString::fromStdString(text.str());
}

class KeyValueReader : public QObject, public KeyValueReaderBase {
public:
    // One watched key and its thread. The key and callback are set before the thread starts and
    // not changed afterwards, so the thread reads them without the lock, which guards the watcher
    // pointer.
    struct WatchData {
        kvWatcher* watcher = nullptr;
        std::thread thread;
        QByteArray key;
        std::function<void(const QByteArray&, const QByteArray&)> callback;
        std::mutex lock;

        void watch(kvStore* store)
        {
            // A rebind comes here with a record that may still have a thread; assigning to a
            // joinable std::thread would terminate the process.
            stopAndWait();
            kvWatcher* created = nullptr;
            const natsStatus s = kvStore_Watch(&created, store, key.constData(), nullptr);
            // On failure the record stays without watcher or thread, and the next bind of the
            // store tries it again.
            if (s != NATS_OK) {
                LOG_FATAL("[NATS] KeyValueReader: failed to create a watcher on subject %1: %2", key,
                          natsStatus_GetText(s));
                return;
            }
            {
                // Published before the thread starts, so that stop() can find the watcher from the
                // thread's first moment.
                std::lock_guard guard(lock);
                watcher = created;
            }
            thread = std::thread([this, created] { run(created); });
        }

        void run(kvWatcher* w)
        {
            LOG_INFO("[NATS] Start thread %2 watching key '%1'", key, threadName(std::this_thread::get_id()));
            for (;;) {
                kvEntry* entry = nullptr;
                // The wait is 30 seconds at a time; a key that does not change just goes round
                // again. Stopping the watcher ends the wait early with NATS_ILLEGAL_STATE.
                const natsStatus s = kvWatcher_Next(&entry, w, 30000);
                if (s == NATS_TIMEOUT)
                    continue;
                if (s == NATS_ILLEGAL_STATE) {
                    LOG_DEBUG("NATS Watcher for key %1 is going down.", key);
                    break;
                }
                if (s != NATS_OK) {
                    LOG_INFO("Error watching value for key %1: %2", key, natsStatus_GetText(s));
                    break;
                }
                if (!entry)
                    continue; // the end of the initial values
                // The callback runs on this thread with the record's lock free, so stop() can go
                // ahead during a long callback. The join then waits for that callback to return.
                if (kvEntry_Key(entry))
                    callback(QByteArray(kvEntry_Key(entry)), getValue(entry));
                kvEntry_Destroy(entry);
            }
            // Destroying and clearing under one lock means stop() sees either a live watcher or
            // null, never a freed one. This also covers a loop that ended by an error.
            std::lock_guard guard(lock);
            kvWatcher_Destroy(w);
            watcher = nullptr;
            LOG_INFO("[NATS] Stop thread %2 watching key '%1' (watcher destroyed)", key,
                     threadName(std::this_thread::get_id()));
        }

        // Asks the thread to end and hands it to the caller, who must join it after this returns:
        // run() needs the same lock to finish. The record is left without a thread, so a second
        // call gives one that is not joinable.
        std::thread stop()
        {
            std::lock_guard guard(lock);
            if (watcher) {
                const natsStatus s = kvWatcher_Stop(watcher);
                if (s != NATS_OK)
                    LOG_INFO("[NATS] Stop watcher watching key '%1' failed: %2", key, natsStatus_GetText(s));
            }
            return std::move(thread);
        }

        void stopAndWait()
        {
            std::thread t = stop();
            if (t.joinable())
                t.join();
        }
    };

    explicit KeyValueReader(QString bucket)
        : m_bucket(std::move(bucket))
    {
        LOG_INFO("[NATS] KV Reader created for bucket '%1'", m_bucket);
    }

    ~KeyValueReader() override
    {
        LOG_INFO("[NATS] KV Reader destroyed for bucket '%1'", m_bucket);
        // All watches are told to stop before the first join, so their endings overlap. The joins
        // happen without m_lock, which a callback inside readKey would need.
        std::vector<std::thread> threads;
        {
            std::lock_guard guard(m_lock);
            for (auto& record : m_watches)
                threads.push_back(record.stop());
        }
        for (std::thread& t : threads)
            if (t.joinable())
                t.join();
    }

    // A null context leaves the reader unbound, and its watches wait for a later call. A bucket
    // that cannot be opened throws before the current store is replaced.
    void initJetStream(jsCtx* context)
    {
        if (!context)
            return;
        std::lock_guard guard(m_lock);
        kvStore* raw = nullptr;
        const natsStatus s = js_KeyValue(&raw, context, m_bucket.toUtf8().constData());
        if (s != NATS_OK)
            throw std::logic_error(qstr("KeyValueReader could not connect to the key/value store %1: %2", m_bucket,
                                        natsStatus_GetText(s))
                                       .toStdString());
        m_store.reset(raw);
        for (auto& record : m_watches)
            record.watch(m_store.get());
    }

    void jetStreamGoingDown()
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard guard(m_lock);
            for (auto& record : m_watches)
                threads.push_back(record.stop());
        }
        // Outside the lock: a callback on these threads may be inside readKey.
        for (std::thread& t : threads)
            if (t.joinable())
                t.join();
        // The store goes last, when the collected threads have ended. The records remain in the
        // list for the next initJetStream.
        std::lock_guard guard(m_lock);
        m_store.reset();
    }

    KeyValueResult readKey(const QByteArray& key) const override
    {
        std::lock_guard guard(m_lock);
        if (!m_store)
            throw KeyValueNotBound(
                qstr("Error getting value for key %1: %2", key, natsStatus_GetText(NATS_NOT_YET_CONNECTED))
                    .toStdString());
        kvEntry* entry = nullptr;
        const natsStatus s = kvStore_Get(&entry, m_store.get(), key.constData());
        // std::out_of_range is a std::logic_error, so a caller that catches the latter also
        // handles a missing key.
        if (s == NATS_NOT_FOUND)
            throw std::out_of_range(qstr("value %1 does not exist", key).toStdString());
        if (s != NATS_OK)
            throw std::logic_error(qstr("Error getting value for key %1: %2", key, natsStatus_GetText(s)).toStdString());
        KeyValueResult result;
        result.value = getValue(entry);
        // The server's time is in nanoseconds: 1700000000123456789 becomes 1700000000123
        // milliseconds.
        result.created = QDateTime::fromMSecsSinceEpoch(kvEntry_Created(entry) / 1000000, Qt::UTC);
        kvEntry_Destroy(entry);
        return result;
    }

    // May be called before the store is bound: the record then waits for initJetStream. Watching a
    // key twice adds a second, independent record.
    void watchKey(const QByteArray& key, std::function<void(const QByteArray&, const QByteArray&)> callback) override
    {
        std::lock_guard guard(m_lock);
        // A list: records keep their addresses while their threads run.
        WatchData& record = m_watches.emplace_back();
        record.key = key;
        record.callback = std::move(callback);
        if (m_store)
            record.watch(m_store.get());
    }

private:
    QString m_bucket;
    Store m_store{nullptr, &kvStore_Destroy};
    std::list<WatchData> m_watches;
    mutable std::mutex m_lock;
};

class KeyValueWriter : public QObject, public KeyValueWriterBase {
public:
    explicit KeyValueWriter(QString bucket)
        : m_bucket(std::move(bucket))
    {
    }

    void initJetStream(jsCtx* context)
    {
        if (!context)
            return;
        std::lock_guard guard(m_lock);
        const QByteArray name = m_bucket.toUtf8();
        kvStore* raw = nullptr;
        natsStatus s = js_KeyValue(&raw, context, name.constData());
        // Unlike the reader, the writer creates a missing bucket, with default settings apart from
        // its name. The config borrows the name's bytes, so `name` must live until the call
        // returns.
        if (s == NATS_NOT_FOUND) {
            kvConfig config;
            kvConfig_Init(&config);
            config.Bucket = name.constData();
            s = js_CreateKeyValue(&raw, context, &config);
        }
        if (s != NATS_OK) {
            natsStatus last = NATS_OK;
            const char* lastError = nats_GetLastError(&last);
            throw std::logic_error(qstr("Error opening the key/value store %1: %2, %3", m_bucket, natsStatus_GetText(s),
                                        lastError)
                                       .toStdString());
        }
        m_store.reset(raw);
    }

    void jetStreamGoingDown()
    {
        std::lock_guard guard(m_lock);
        m_store.reset();
    }

    // The caller must hold m_lock, which is not recursive and so is not taken here.
    void throwIfNotReady(const QByteArray& key) const
    {
        if (!m_store)
            throw std::runtime_error(
                qstr("The key/value store %1 is not available yet (NATS is not connected), key %2", m_bucket, key)
                    .toStdString());
    }

    void store(const QByteArray& key, const QByteArray& value) override
    {
        std::lock_guard guard(m_lock);
        throwIfNotReady(key);
        uint64_t revision = 0;
        // The value goes with its length and may contain zero bytes; the key ends at its first
        // one.
        const natsStatus s = kvStore_Put(&revision, m_store.get(), key.constData(), value.constData(), int(value.size()));
        if (s != NATS_OK)
            throw std::logic_error(
                qstr("Error putting value %1 for key %2: %3 (%4)", value, key, natsStatus_GetText(s), int(s)).toStdString());
    }

    void remove(const QByteArray& key) override
    {
        std::lock_guard guard(m_lock);
        throwIfNotReady(key);
        const natsStatus s = kvStore_Delete(m_store.get(), key.constData());
        // Removing a key that does not exist counts as success, so a removal can be repeated.
        if (s != NATS_OK && s != NATS_NOT_FOUND)
            throw std::logic_error(
                qstr("Error deleting value for key %1: %2 (%3)", key, natsStatus_GetText(s), int(s)).toStdString());
    }

private:
    QString m_bucket;
    Store m_store{nullptr, &kvStore_Destroy};
    mutable std::mutex m_lock;
};

} // namespace

std::unique_ptr<KeyValueReaderBase> makeKeyValueReader(MessagingController* controller, const QString& bucket)
{
    auto reader = std::make_unique<KeyValueReader>(bucket);
    controller->withJetStream([&](jsCtx* context) { reader->initJetStream(context); });
    KeyValueReader* r = reader.get();
    // The new context is read again from the controller: the signal's argument cannot be
    // copied into a queued call.
    QObject::connect(controller, &MessagingController::jetStreamContextCreated, r, [controller, r] {
        // An exception must not leave a slot, so a failed rebind is logged and the reader waits
        // for the next context.
        try {
            controller->withJetStream([r](jsCtx* context) { r->initJetStream(context); });
        } catch (const std::exception& e) {
            LOG_WARN("MessagingController error on jetStreamContextCreated: %1", e.what());
        }
    });
    // Direct, so the threads are joined and the store released before the emitting call returns; a
    // queued call could come after the context is gone.
    QObject::connect(controller, &MessagingController::jetStreamContextGoingDown, r, [r] { r->jetStreamGoingDown(); },
                     Qt::DirectConnection);
    return reader;
}

std::unique_ptr<KeyValueWriterBase> makeKeyValueWriter(MessagingController* controller, const QString& bucket)
{
    auto writer = std::make_unique<KeyValueWriter>(bucket);
    controller->withJetStream([&](jsCtx* context) { writer->initJetStream(context); });
    KeyValueWriter* w = writer.get();
    QObject::connect(controller, &MessagingController::jetStreamContextCreated, w, [controller, w] {
        try {
            controller->withJetStream([w](jsCtx* context) { w->initJetStream(context); });
        } catch (const std::exception& e) {
            LOG_WARN("MessagingController error opening the key/value writer: %1", e.what());
        }
    });
    // Direct as for the reader. It waits on m_lock for a put or delete in progress; later ones
    // throw until a new context arrives.
    QObject::connect(controller, &MessagingController::jetStreamContextGoingDown, w, [w] { w->jetStreamGoingDown(); },
                     Qt::DirectConnection);
    return writer;
}

} // namespace msg::nats
