#pragma once
// The runner's side of the method channels for tests: records every call App makes, answers
// from a script (by channel and method; unscripted calls are answered "not implemented"), and
// calls App's handlers as the runner would.

#include "portal/src/channels/MethodChannelMessenger.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

namespace portaltest {

class FakeRunner {
public:
    struct Call {
        QString channel;
        QString method;
        QVariant arguments;
    };

    explicit FakeRunner(MethodChannelMessenger& messenger);
    ~FakeRunner();

    // Every later call of that method is answered with reply.
    void script(const QString& channel, const QString& method, const MethodReply& reply);
    QList<Call> calls(const QString& channel, const QString& method = QString()) const;

    // Calls App's handler and waits (bounded) for its answer; none when none came.
    std::optional<MethodReply> callPortal(const QString& channel, const QString& method,
                                          const QVariant& arguments = QVariant());

private:
    void listen(const QString& channel);

    MethodChannelMessenger& m_messenger;
    QList<Call> m_calls;
    QMap<QString, MethodReply> m_script;
    QStringList m_channels;
};

} // namespace portaltest
