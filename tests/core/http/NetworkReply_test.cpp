/*
 * Exercises the reply value type, the shared request body, the TLS error policy and the blocking
 * wait without any network traffic. The wait tests raise the finished signal themselves from a
 * second thread, so each one decides whether the result comes before the time-out, after it, or
 * while the shutdown flag is ending the wait. That flag and the copy counters outlive a single
 * test, so the last test resets them before it starts. Each worker thread captures locals by
 * reference and is therefore joined before the test returns.
 */
#include "core/foundation/ProcessFlags.h"
#include "core/http/NetworkReply.h"
#include "core/http/NetworkReplyWrapper.h"
#include "core/http/SharedHttpData.h"
#include "core/http/WaitForResult.h"

#include <QIODevice>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

NetworkReply withHeader(const QByteArray& name, const QByteArray& value)
{
    NetworkReply reply;
    reply.rawHeaders = {{name, value}};
    return reply;
}

TEST(NetworkReply, RetryAfterTable)
{
    // Numbers from 1 to 600 are taken as they are, while 0, 601 and -5 all become 600. A value
    // that is not a number, such as an HTTP date, gives 60, the same as a missing header.
    const struct {
        QByteArray value;
        int expected;
    } cases[] = {{"120", 120}, {"1", 1}, {"600", 600}, {"0", 600}, {"601", 600}, {"-5", 600},
                 {"Wed, 21 Oct 2026 07:28:00 GMT", 60}};
    for (const auto& c : cases)
        EXPECT_EQ(withHeader("Retry-After", c.value).retryAfter(), c.expected) << c.value.toStdString();
    EXPECT_EQ(NetworkReply().retryAfter(), 60);
}

TEST(NetworkReply, HeadersAreFoundIgnoringCaseAndDetailsReadFromJson)
{
    const NetworkReply reply = withHeader("Content-Range", "bytes 0-9/10");
    EXPECT_EQ(reply.replyHeader("content-range"), "bytes 0-9/10");
    // The whole name has to match: "range" is only the tail of the stored Content-Range.
    EXPECT_TRUE(reply.replyHeader("range").isEmpty());
    NetworkReply json;
    EXPECT_FALSE(json.hasJsonDetails());
    json.json = QVariantMap{{"details", "why"}};
    EXPECT_TRUE(json.hasJsonDetails());
    EXPECT_EQ(json.jsonDetails(), "why");
}

TEST(SharedHttpData, EmptyBytesGiveNoDeviceAndCopiesShareTheBuffer)
{
    EXPECT_EQ(SharedHttpData(QByteArray(), "text/plain").device(), nullptr);
    const SharedHttpData body("abc", "text/plain");
    const SharedHttpData copy = body;
    ASSERT_NE(copy.device(), nullptr);
    // The same pointer also means one read position: after readAll through the copy, the
    // original's device is at its end too.
    EXPECT_EQ(copy.device(), body.device());
    EXPECT_TRUE(copy.device()->isReadable());
    EXPECT_FALSE(copy.device()->isWritable());
    EXPECT_EQ(copy.device()->readAll(), "abc");
    EXPECT_EQ(copy.contentType(), "text/plain");
}

TEST(SslErrorPolicy, HostNameMismatchIsNeverIgnoredWhereThePeerIsVerified)
{
    const QList<QSslError> mismatch{QSslError(QSslError::HostNameMismatch)};
    const QList<QSslError> two{QSslError(QSslError::HostNameMismatch), QSslError(QSslError::CertificateExpired)};
    const QList<QSslError> expired{QSslError(QSslError::CertificateExpired)};
    using NetworkPrivate::sslErrorPolicy;
    EXPECT_EQ(sslErrorPolicy(QSslSocket::VerifyNone, two), 0);
    EXPECT_EQ(sslErrorPolicy(QSslSocket::QueryPeer, two), 0);
    EXPECT_EQ(sslErrorPolicy(QSslSocket::AutoVerifyPeer, {}), 2);
    EXPECT_EQ(sslErrorPolicy(QSslSocket::AutoVerifyPeer, expired), 2);
    // Under AutoVerifyPeer a mismatch has to give something other than 0 whether it stands alone
    // or next to another error; the exact value is pinned only for VerifyPeer.
    EXPECT_NE(sslErrorPolicy(QSslSocket::AutoVerifyPeer, mismatch), 0);
    EXPECT_NE(sslErrorPolicy(QSslSocket::AutoVerifyPeer, two), 0);
    EXPECT_EQ(sslErrorPolicy(QSslSocket::VerifyPeer, mismatch), 1);
}

// The exchange's signal, emitted by the test itself.
using LateEmitter = NetworkPrivate::NetworkReplyWrapper;

TEST(WaitForResult, ResultFromAnotherThreadIsReturned)
{
    LateEmitter emitter{SharedHttpData(), {}};
    std::thread worker;
    const auto start = [&] {
        worker = std::thread([&] {
            // Gives the calling thread time to enter the wait, so the result normally arrives
            // while it is blocked.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            NetworkReply reply;
            reply.status = 204;
            Q_EMIT emitter.finished(reply);
        });
    };
    const auto [reply] = HX::waitForResult<NetworkReply>(&emitter, start, &LateEmitter::finished);
    // Relies on start having been run by the wait, since joining a thread that was never launched
    // throws.
    worker.join();
    EXPECT_EQ(reply.status, 204);
}

TEST(WaitForResult, ResultAfterTheTimeOutFunctionThrowsTimeoutError)
{
    LateEmitter emitter{SharedHttpData(), {}};
    std::thread worker;
    int aborts = 0;
    const auto abort = [&] {
        // Only the first call launches the thread; assigning to one that is still joinable would
        // terminate the process. The result is sent from inside the time-out function, so it
        // exists only once the wait has already run out.
        if (++aborts == 1)
            worker = std::thread([&] { Q_EMIT emitter.finished(NetworkReply()); });
    };
    EXPECT_THROW(HX::waitForResult<NetworkReply>(&emitter, {}, &LateEmitter::finished, HX::WaitTimeout{1, abort}),
                 TimeoutError);
    worker.join();
    EXPECT_EQ(aborts, 1);
}

TEST(WaitForResult, ShutdownFlagEndsTheWaitWithinAboutASecond)
{
    LateEmitter emitter{SharedHttpData(), {}};
    int seconds = 0;
    const auto everySecond = [&] {
        if (++seconds == 1)
            setShutdownRequested();
    };
    EXPECT_THROW(HX::waitForResult<NetworkReply>(&emitter, {}, &LateEmitter::finished, std::nullopt, everySecond),
                 std::runtime_error);
    EXPECT_EQ(seconds, 1) << "the wait went on past the once-a-second check that saw the flag";
}

} // namespace

namespace {

// The second copy of one of these (the one a slot takes of the signal's argument) is slow, so
// that a delivery is still under way when the waiting side gives up.
std::atomic<int> gCopies{0};
std::atomic<bool> gSlowCopyStarted{false};

struct SlowCopy {
    SlowCopy() = default;
    SlowCopy(const SlowCopy& other) : value(other.value)
    {
        // fetch_add returns the count before the increment: 0 for the first copy, 1 for the
        // second, so only the second one sleeps.
        if (gCopies.fetch_add(1) == 1) {
            gSlowCopyStarted = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }
    SlowCopy& operator=(const SlowCopy&) = default;
    int value = 0;
};

// Q_OBJECT in a source file needs the .moc include at the end, where the generated code can see
// this class.
class SlowEmitter : public QObject {
    Q_OBJECT
signals:
    void finished(SlowCopy result);
};

} // namespace

// The shutdown flag ends the wait while the result is being delivered on another thread: the
// delivery must still finish on live state (run it under the sanitizers to see the difference).
TEST(WaitForResult, ShutdownDuringADeliveryLeavesTheDeliveryOnLiveState)
{
    // The flag may still be set by an earlier test, and here it must go up only once the wait is
    // running.
    clearShutdownRequestedForTest();
    gCopies = 0;
    gSlowCopyStarted = false;
    SlowEmitter emitter;
    std::thread worker;
    std::atomic<bool> delivered{false};
    const auto everySecond = [&] {
        // A joinable worker means an earlier call has already started the delivery.
        if (worker.joinable())
            return;
        setShutdownRequested();
        worker = std::thread([&] {
            SlowCopy result;
            result.value = 7;
            Q_EMIT emitter.finished(result);
            delivered = true;
        });
        // Returns to the wait only when the slow copy has begun, so the flag is seen in
        // mid-delivery. The loop gives up after 500 rounds of 10 ms, about 5 seconds, instead of
        // hanging.
        for (int i = 0; i < 500 && !gSlowCopyStarted; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    EXPECT_THROW(HX::waitForResult<SlowCopy>(&emitter, {}, &SlowEmitter::finished, std::nullopt, everySecond),
                 std::runtime_error);
    worker.join();
    EXPECT_TRUE(gSlowCopyStarted);
    EXPECT_TRUE(delivered);
    clearShutdownRequestedForTest();
}

#include "NetworkReply_test.moc"
