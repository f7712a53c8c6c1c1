/*
 * Lets runner code work without a desktop and records what it did. The fixture bundles the fakes
 * into one set of services and answers for the portal on its channels, noting each call. Tests go
 * the other way through call(), which sends a request as the portal and waits for the reply.
 * Overlays leave their state in records that outlive them.
 */
#include "support/RunnerFakes.h"

#include "portal-runner/platform/SystemLog.h"

#include "support/PortalTestEnvironment.h"

#include <QVariantMap>

namespace runnertest {

namespace {

class FakeOverlay : public Kiosk::OverlayWindow {
public:
    explicit FakeOverlay(std::shared_ptr<OverlayRecord> record) : m_record(std::move(record)) {}
    // The record is shared with the application's list, so this mark can still be read once the
    // overlay itself is gone.
    ~FakeOverlay() override { m_record->destroyed = true; }
    QRectF frame() const override { return m_record->frame; }
    void setFrame(const QRectF& frame, bool) override { m_record->frame = frame; }
    void orderFrontRegardless() override
    {
        m_record->front = true;
        m_record->orderedOut = false;
    }
    void orderOut() override
    {
        m_record->front = false;
        m_record->orderedOut = true;
    }

private:
    std::shared_ptr<OverlayRecord> m_record;
};

} // namespace

std::unique_ptr<Kiosk::OverlayWindow> FakeApplication::createOverlay(const QRectF& contentRect,
                                                                     const Kiosk::OverlayStyle& style)
{
    auto record = std::make_shared<OverlayRecord>();
    record->frame = contentRect;
    record->style = style;
    overlays.push_back(record);
    return std::make_unique<FakeOverlay>(record);
}

// Returns copies, a snapshot in order of creation: later changes to an overlay do not show in it.
QList<OverlayRecord> FakeApplication::liveOverlays() const
{
    QList<OverlayRecord> live;
    for (const auto& record : overlays) {
        if (!record->destroyed)
            live.append(*record);
    }
    return live;
}

void FakeWindowServer::addWindow(qint64 pid, int layer)
{
    // An answer that is no list converts to an empty one, so the first window added starts a fresh
    // list.
    QVariantList list = answer.toList();
    list.append(QVariantMap{{QStringLiteral("layer"), layer}, {QStringLiteral("ownerPid"), pid}});
    answer = list;
}

Kiosk::RunningApplication app(qint32 pid, const QString& bundleIdentifier, const QString& name, const QString& path,
                              Kiosk::ActivationPolicy policy)
{
    Kiosk::RunningApplication application;
    application.pid = pid;
    application.bundleIdentifier = bundleIdentifier;
    application.localizedName = name;
    application.bundlePath = path;
    application.activationPolicy = policy;
    return application;
}

RunnerFixture::RunnerFixture()
    : services{messenger, application, workspace, windowServer, notifications, sessionMonitor, userDefaults}
{
    // The sink is global and captures this fixture, so the destructor has to clear it; otherwise a
    // later log line would write into a destroyed object.
    Kiosk::setSystemLogSinkForTests([this](const QString& line) { m_log.append(line); });
    for (const QString& channel : {KioskChannels::kNative, KioskChannels::kRunningApplications,
                                   KioskChannels::kInstallLock, KioskChannels::kAppUsage,
                                   KioskChannels::kFastUserSwitch}) {
        messenger.setHandler(MethodChannelMessenger::Side::Portal, channel,
                             [this, channel](const QString& method, const QVariant& arguments,
                                             const MethodChannelMessenger::ReplyCallback& reply) {
                                 // Noted before the reply goes out, so code run by the reply
                                 // already finds the call recorded.
                                 m_portalCalls.append({channel, method, arguments});
                                 reply(MethodReply::value());
                             });
    }
}

RunnerFixture::~RunnerFixture()
{
    Kiosk::setSystemLogSinkForTests({});
}

MethodReply RunnerFixture::call(const QString& channel, const QString& method, const QVariant& arguments)
{
    // Stays empty until the callback has run, which tells "no answer yet" apart from an answer
    // holding a null value.
    std::optional<MethodReply> reply;
    messenger.invoke(MethodChannelMessenger::Side::Portal, channel, method, arguments,
                     [&reply](const MethodReply& answer) { reply = answer; });
    // Silence for five seconds becomes an error reply with the code "test", so a test fails on its
    // own checks instead of hanging.
    if (!portaltest::waitUntil([&] { return reply.has_value(); }, 5000))
        return MethodReply::error(QStringLiteral("test"), QStringLiteral("no answer"));
    return *reply;
}

QList<RunnerFixture::PortalCall> RunnerFixture::portalCalls(const QString& channel, const QString& method) const
{
    QList<PortalCall> found;
    for (const PortalCall& call : m_portalCalls) {
        // An empty method name matches every call on the channel.
        if (call.channel == channel && (method.isEmpty() || call.method == method))
            found.append(call);
    }
    return found;
}

} // namespace runnertest
