// The in-process method channels between runner and App, and the services App builds on them.
#include "portal/src/channels/MethodChannel.h"
#include "portal/src/services/DesktopOpenUrlService.h"
#include "portal/src/services/DesktopPlatformService.h"

#include "support/FakeRunner.h"
#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using portaltest::waitUntil;

TEST(MethodChannel, AnswersAreDeliveredLaterAndUnknownCallsAreNotImplemented)
{
    MethodChannelMessenger messenger;
    MethodChannel portal(KioskChannels::kInstallLock, MethodChannelMessenger::Side::Portal, messenger);
    std::optional<MethodReply> reply;
    // Nothing has registered a handler on the Runner side yet, so this call can only end as
    // NotImplemented.
    portal.invokeMethod("lock", {}, [&](const MethodReply& r) { reply = r; });
    EXPECT_FALSE(reply.has_value());   // never inside the call
    ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(reply->kind(), MethodReply::Kind::NotImplemented);

    // A handler answering twice: only the first answer counts.
    int answers = 0;
    // A call from the Portal side is served by the handler registered for the Runner side under
    // the same channel name.
    messenger.setHandler(MethodChannelMessenger::Side::Runner, KioskChannels::kInstallLock,
                         [](const QString&, const QVariant& args, MethodChannelMessenger::ReplyCallback r) {
                             // The arguments are sent back as the error's details, so the check on
                             // "x" further down also proves that they reached the handler intact.
                             r(MethodReply::error("badArguments", "Missing pid", args));
                             r(MethodReply::value(1));
                         });
    portal.invokeMethod("quit", QVariantMap{{"x", 1}}, [&](const MethodReply& r) {
        ++answers;
        reply = r;
    });
    ASSERT_TRUE(waitUntil([&] { return answers == 1; }));
    // Proving that nothing more comes needs a wait: events are given 100 ms to bring a second
    // answer, and running out of time is the expected result.
    EXPECT_FALSE(waitUntil([&] { return answers > 1; }, 100));
    EXPECT_EQ(reply->errorCode(), "badArguments");
    EXPECT_EQ(reply->errorMessage(), "Missing pid");
    EXPECT_EQ(reply->errorDetails().toMap().value("x").toInt(), 1);
    // The portal's own handler is not reached by its own calls.
    EXPECT_FALSE(messenger.hasHandler(MethodChannelMessenger::Side::Portal, KioskChannels::kInstallLock));
}

// FakeRunner answers for the Runner side with whatever was scripted per channel and method, and
// records the calls it receives. The service turns each reply into an Outcome holding either a
// value or a typed error.
TEST(PlatformService, TheRunnersAnswersAndItsFailures)
{
    MethodChannelMessenger messenger;
    portaltest::FakeRunner runner(messenger);
    DesktopPlatformService platform(messenger);
    std::optional<Outcome<QString>> user;

    // Unscripted: not implemented becomes the unimplemented-operation error.
    platform.getLoggedInUserName([&](const Outcome<QString>& o) { user = o; });
    ASSERT_TRUE(waitUntil([&] { return user.has_value(); }));
    EXPECT_TRUE(user->failedWith<UnimplementedOperationError>());

    // An answer that is no text fails the same way.
    user.reset();
    runner.script(KioskChannels::kNative, "getLoggedInUserName", MethodReply::value(42));
    platform.getLoggedInUserName([&](const Outcome<QString>& o) { user = o; });
    ASSERT_TRUE(waitUntil([&] { return user.has_value(); }));
    EXPECT_TRUE(user->failedWith<UnimplementedOperationError>());

    user.reset();
    runner.script(KioskChannels::kNative, "getLoggedInUserName", MethodReply::value(QStringLiteral("alice")));
    platform.getLoggedInUserName([&](const Outcome<QString>& o) { user = o; });
    ASSERT_TRUE(waitUntil([&] { return user.has_value(); }));
    EXPECT_EQ(user->get(), "alice");

    // The interface name travels as the plain argument; no value is none.
    std::optional<Outcome<std::optional<QString>>> name;
    // A reply without a value is still a success. The outcome therefore holds an empty optional,
    // unlike the NotImplemented case above, which fails.
    runner.script(KioskChannels::kNative, "getNetworkInterfaceDisplayName", MethodReply::value());
    platform.getNetworkInterfaceDisplayName("en0", [&](const auto& o) { name = o; });
    ASSERT_TRUE(waitUntil([&] { return name.has_value(); }));
    EXPECT_FALSE(name->get().has_value());
    const auto calls = runner.calls(KioskChannels::kNative, "getNetworkInterfaceDisplayName");
    // Fatal on a mismatch, because the next line indexes the first call.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].arguments, QVariant(QStringLiteral("en0")));
}

TEST(OpenUrlService, MalformedAndRefusedLinks)
{
    QList<QUrl> handed;
    bool accept = true;
    // The opener is injected, so no real link is opened. It reads the flag by reference, so
    // changing the flag later changes the answer for the same service.
    DesktopOpenUrlService service([&](const QUrl& url) {
        handed.append(url);
        return accept;
    });
    auto open = [&](const QString& url) {
        std::optional<Outcome<NoValue>> result;
        service.openUrl(url, [&](const Outcome<NoValue>& o) { result = o; });
        // The result is read as soon as openUrl returns, so this service must call back before
        // returning, unlike the channel calls above, which answer later.
        return *result;
    };
    // The port is not a number, so the address fails to parse and is rejected before the opener
    // sees it.
    EXPECT_TRUE(open("http://example.invalid:port/").failedWith<InvalidUrlException>());
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_TRUE(open("https://example.invalid/a").ok());
    accept = false;
    EXPECT_TRUE(open("x-unknown-scheme://thing").failedWith<CannotOpenUrlException>());
    // The accepted and the refused link both reached the opener; the malformed one did not.
    EXPECT_EQ(handed.size(), 2);
}

} // namespace
