/*
 * Routes a method call from one side to the handler the other side registered under the same
 * channel name, then brings one reply back. Both sides' handlers share one hash, kept apart by the
 * key's side prefix. invoke wraps the caller's callback before looking up the handler, so a
 * missing handler is answered through the same queued path as a real answer.
 */
#include "portal/src/channels/MethodChannelMessenger.h"

#include <QPointer>
#include <QTimer>

#include <memory>

MethodChannelMessenger::MethodChannelMessenger(QObject* parent) : QObject(parent) {}

MethodChannelMessenger& MethodChannelMessenger::instance()
{
    // Allocated once and not deleted at exit, so the reference stays valid even while other static
    // objects are being destroyed.
    static MethodChannelMessenger* messenger = new MethodChannelMessenger;
    return *messenger;
}

QString MethodChannelMessenger::key(Side side, const QString& channel)
{
    // Channel "x" is stored as "portal:x" or "runner:x", so the two sides can each handle it.
    return (side == Side::Portal ? QStringLiteral("portal:") : QStringLiteral("runner:")) + channel;
}

void MethodChannelMessenger::setHandler(Side side, const QString& channel, Handler handler)
{
    if (handler)
        m_handlers.insert(key(side, channel), std::move(handler));
    else
        m_handlers.remove(key(side, channel));
}

bool MethodChannelMessenger::hasHandler(Side side, const QString& channel) const
{
    return m_handlers.contains(key(side, channel));
}

void MethodChannelMessenger::invoke(Side from, const QString& channel, const QString& method,
                                    const QVariant& arguments, ReplyCallback onReply)
{
    const Side to = from == Side::Portal ? Side::Runner : Side::Portal;
    // The answer is queued even when the handler answers at once; a second answer is ignored.
    auto answered = std::make_shared<bool>(false);
    // A handler may keep reply and answer long after this call; the guarded pointer turns such an
    // answer into a no-op once the messenger is gone. The flag is shared because each copy of
    // reply must see the same state.
    QPointer<MethodChannelMessenger> self(this);
    ReplyCallback reply = [self, answered, onReply](const MethodReply& answer) {
        if (*answered || !self)
            return;
        *answered = true;
        // With the messenger as context object, a queued answer is dropped if the messenger is
        // destroyed before the event loop delivers it.
        if (onReply)
            QTimer::singleShot(0, self, [onReply, answer] { onReply(answer); });
    };
    const auto found = m_handlers.constFind(key(to, channel));
    if (found == m_handlers.constEnd()) {
        reply(MethodReply::notImplemented());
        return;
    }
    // A copy: the handler may replace itself while it runs.
    const Handler handler = found.value();
    handler(method, arguments, reply);
}
