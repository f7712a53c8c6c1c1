// The relay's statistics: restored from the status file, counted as files are served, and a
// callback run periodically on a thread of its own.
#include "core/relay/StatusModule.h"

#include "core/foundation/InstallPaths.h"
#include "core/foundation/MiniXml.h"

#include "support/TestRoot.h"
#include "support/PumpUntil.h"

#include <gtest/gtest.h>


#include <atomic>
#include <functional>

namespace {

// A status document from (name, kind, value) entries.
struct Entry {
    const char* name;
    int kind; // 32 or 64
    quint64 value;
};

// Any kind other than 32 becomes a 64-bit entry. The kind matters as much as the name, because the
// restore skips a known key whose type is not the one it expects.
QByteArray document(std::initializer_list<Entry> entries)
{
    QByteArray doc;
    miniXMLCreate(&doc);
    for (const Entry& e : entries) {
        if (e.kind == 32)
            miniXMLAddUint32(&doc, e.name, static_cast<quint32>(e.value));
        else
            miniXMLAddUint64(&doc, e.name, e.value);
    }
    miniXMLEndCreation(&doc);
    return doc;
}

// Atomic because the callback raises it on the module's own thread while the test polls it from
// another.
std::atomic<int> g_calls{0};
int countCall()
{
    return ++g_calls;
}

} // namespace

TEST(StatusModule, RestoreTable)
{
    struct Row {
        const char* name;
        int threads;
        QByteArray doc;
        // A function rather than an expected value, since the globals it reads are only filled
        // once the row's document has been restored.
        std::function<void()> check;
    };
    const Row rows[] = {
        {"kilobytes remaining without files remaining are dropped", 1,
         document({{"numFilesRemaining", 64, 0}, {"numKBRemaining", 64, 500}}),
         [] { EXPECT_EQ(gStatusKBRemaining, 0u); }},
        {"kilobytes remaining with files remaining are kept", 1,
         document({{"numFilesRemaining", 64, 3}, {"numKBRemaining", 64, 500}}),
         [] { EXPECT_EQ(gStatusKBRemaining, 500u); }},
        {"kilobytes remaining alone use the files remaining already held", 1,
         document({{"numKBRemaining", 64, 500}}), [] { EXPECT_EQ(gStatusKBRemaining, 0u); }},
        {"a second thread slot is restored, a third key is not", 2,
         document({{"numFilesLoaded", 64, 11}, {"num2FilesLoaded", 64, 22}, {"num3FilesLoaded", 64, 33},
                   {"num2KBLoaded", 64, 44}, {"last2ServerConnectTime", 32, 55}}),
         [] {
             // The size is asserted first because the indexing below would run past the end of a
             // shorter list. A failure leaves only this lambda, and the remaining rows still run.
             ASSERT_EQ(gStatusNumFilesLoaded.size(), 2u);
             EXPECT_EQ(gStatusNumFilesLoaded[0], 11u);
             EXPECT_EQ(gStatusNumFilesLoaded[1], 22u);
             EXPECT_EQ(gStatusKBLoaded[1], 44u);
             EXPECT_EQ(gLastServerConnectTime[1], 55);
         }},
        {"slots past the fifth stay zero", 7,
         document({{"num5FilesLoaded", 64, 5}}),
         [] {
             ASSERT_EQ(gStatusNumFilesLoaded.size(), 7u);
             // The number in a key counts from one and the index from zero, so num5FilesLoaded
             // lands in slot 4.
             EXPECT_EQ(gStatusNumFilesLoaded[4], 5u);
             EXPECT_EQ(gStatusNumFilesLoaded[5], 0u);
             EXPECT_EQ(gStatusNumFilesLoaded[6], 0u);
         }},
        {"a connection time is widened unsigned", 1, document({{"lastServerConnectTime", 32, 4294967295u}}),
         [] { EXPECT_EQ(gLastServerConnectTime[0], qint64(4294967295LL)); }},
        {"a key of another type is ignored", 1, document({{"numFilesServed", 32, 9}, {"numfileID", 32, 12}}),
         [] {
             // The module takes this counter only as a 64-bit entry, so the 32-bit 9 is skipped
             // and the 0 from the init stays. The file ID in the same document is a 32-bit key and
             // is taken.
             EXPECT_EQ(gStatusNumFilesServed, 0u);
             EXPECT_EQ(gServerFileID, 12u);
         }},
        {"counters the module never resets are restored", 1,
         document({{"httpDataTransferred", 64, 70}, {"httpDataCacheSize", 64, 80},
                   {"serverRejectedSslConnectionCount", 32, 4}}),
         [] {
             EXPECT_EQ(gStatusHttpDataTransferred, 70u);
             EXPECT_EQ(gStatusHttpDataCacheSize, 80u);
             EXPECT_EQ(gServerRejectedSslConnectionCount, 4u);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a fresh init, which sizes the per-thread lists and resets the remaining
        // counts. The row with kilobytes alone depends on it: the row before leaves 3 files
        // remaining, and without the reset its 500 kilobytes would be kept instead of dropped.
        initStatusModule(row.threads, false, nullptr);
        EXPECT_EQ(statusSetFullStatus(row.doc), 0);
        row.check();
    }
}

TEST(StatusModule, InitResetsCountersButNotTheHttpOnes)
{
    dravikSetBasePath(QString());
    gStatusHttpDataTransferred = 5;
    // 9 is neither the reset value 0 nor the 40 in the file, so the checks can tell a reset, a
    // restore and an untouched counter apart.
    gStatusNumFilesServed = 9;
    QByteArray doc = document({{"numFilesServed", 64, 40}, {"numKBServed", 64, 41}});
    // Written before the first init, so that the init without the flag has a file it could have
    // read.
    ASSERT_EQ(miniXMLWriteToFile(&doc, DRAVIK_STATUS_FILE), 0);

    initStatusModule(1, false, nullptr);
    EXPECT_EQ(gStatusNumFilesServed, 0u) << "without the flag nothing is read";
    EXPECT_EQ(gStatusHttpDataTransferred, 5u);

    // Has to come before the init that is given the callback, so that the periodic thread starts
    // with the short interval.
    statusSetIntervalForTests(50);
    initStatusModule(1, true, &countCall);
    EXPECT_EQ(gStatusNumFilesServed, 40u);
    EXPECT_EQ(gStatusKBServed, 41u);
    EXPECT_GT(gDravikLaunchTime, 0);
    // Waiting for a second call shows that the callback repeats; a single call could come from the
    // start alone.
    ASSERT_TRUE(hxtest::pumpUntil([] { return g_calls.load() >= 2; }))
        << "the periodic callback ran " << g_calls.load() << " times, expected at least 2";
}

TEST(StatusModule, ServedFilesCountWholeKilobytes)
{
    initStatusModule(1, false, nullptr);
    statusAddFileServed(1023);
    EXPECT_EQ(gStatusNumFilesServed, 1u);
    EXPECT_EQ(gStatusKBServed, 0u);
    // Each file is rounded down on its own and the remainder is not carried over: 1023 gives 0 and
    // 2047 gives 1, so the total is 1, although the 3070 bytes together would make 2 whole
    // kilobytes.
    statusAddFileServed(2047);
    EXPECT_EQ(gStatusNumFilesServed, 2u);
    EXPECT_EQ(gStatusKBServed, 1u);
}
