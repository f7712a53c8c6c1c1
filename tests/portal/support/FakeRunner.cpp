/*
 * Registers a handler on the Runner side for five channels, and each incoming call is first
 * recorded in m_calls and then answered from m_script. Calls in the other direction go out through
 * callPortal(), which turns the callback reply into a return value.
 */
#include "support/FakeRunner.h"

#include "portal/src/channels/MethodChannel.h"
#include "support/PortalTestEnvironment.h"

namespace portaltest {

FakeRunner::FakeRunner(MethodChannelMessenger& messenger) : m_messenger(messenger)
{
    for (const QString& channel : {KioskChannels::kNative, KioskChannels::kRunningApplications, KioskChannels::kInstallLock,
                                   KioskChannels::kAppUsage, KioskChannels::kFastUserSwitch})
        listen(channel);
}

FakeRunner::~FakeRunner()
{
    // The handlers capture this, so they are replaced by empty ones before the object goes away;
    // the messenger must outlive it.
    for (const QString& channel : std::as_const(m_channels))
        m_messenger.setHandler(MethodChannelMessenger::Side::Runner, channel, {});
}

void FakeRunner::listen(const QString& channel)
{
    m_channels.append(channel);
    m_messenger.setHandler(MethodChannelMessenger::Side::Runner, channel,
                           [this, channel](const QString& method, const QVariant& arguments,
                                           MethodChannelMessenger::ReplyCallback reply) {
                               m_calls.append({channel, method, arguments});
                               // Channel and method are joined by # into one key, and the reply is
                               // looked up at call time, so scripting a pair again changes its
                               // later answers.
                               reply(m_script.value(channel + QLatin1Char('#') + method, MethodReply::notImplemented()));
                           });
}

void FakeRunner::script(const QString& channel, const QString& method, const MethodReply& reply)
{
    m_script.insert(channel + QLatin1Char('#') + method, reply);
}

QList<FakeRunner::Call> FakeRunner::calls(const QString& channel, const QString& method) const
{
    QList<Call> found;
    for (const Call& call : m_calls) {
        // An empty method matches every call on the channel.
        if (call.channel == channel && (method.isEmpty() || call.method == method))
            found.append(call);
    }
    return found;
}

std::optional<MethodReply> FakeRunner::callPortal(const QString& channel, const QString& method,
                                                  const QVariant& arguments)
{
    std::optional<MethodReply> answer;
    m_messenger.invoke(MethodChannelMessenger::Side::Runner, channel, method, arguments,
                       [&answer](const MethodReply& reply) { answer = reply; });
    // A reply given inside invoke() ends the wait at once; otherwise the event loop runs for up to
    // five seconds.
    waitUntil([&] { return answer.has_value(); }, 5000);
    return answer;
}

} // namespace portaltest
