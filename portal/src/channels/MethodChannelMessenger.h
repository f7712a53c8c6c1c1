#pragma once
// The in-process link between the runner "Halvex Kiosk" and App: named channels, each with one
// handler per side. A call goes to the other side's handler for that channel; without one, or
// when the handler does not know the method, the answer is "not implemented". Answers are
// always delivered from the event loop, never inside the call, so a caller may hold state
// across the call as it would across a platform channel. User-interface thread only.

#include "portal/src/channels/MethodReply.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class MethodChannelMessenger : public QObject {
    Q_OBJECT
public:
    enum class Side { Portal, Runner };

    using ReplyCallback = std::function<void(const MethodReply&)>;
    // A handler answers through reply exactly once, now or later.
    using Handler = std::function<void(const QString& method, const QVariant& arguments, ReplyCallback reply)>;

    explicit MethodChannelMessenger(QObject* parent = nullptr);

    // The process's messenger, shared by App and the runner that loads it.
    static MethodChannelMessenger& instance();

    // Replaces the side's handler of the channel; an empty handler removes it.
    void setHandler(Side side, const QString& channel, Handler handler);
    bool hasHandler(Side side, const QString& channel) const;

    // Calls the handler of the side opposite to from. onReply may be empty.
    void invoke(Side from, const QString& channel, const QString& method, const QVariant& arguments,
                ReplyCallback onReply);

private:
    static QString key(Side side, const QString& channel);
    QHash<QString, Handler> m_handlers;
};
