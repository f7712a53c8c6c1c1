// The record of obeyed requests: kept per key across instances (a restart), bounded, and
// readable after a crash mid-write.
#include "core/messaging/nats/ReplayGuard.h"

#include "support/TestRoot.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using msg::nats::ReplayGuard;

namespace {

QByteArray iv(int n)
{
    return QByteArray::number(n).rightJustified(ReplayGuard::kIvSize, '0');
}

const QByteArray kKey(32, 'k');

} // namespace

TEST(ReplayGuard, WhatWasClaimedStaysClaimedForItsKeyAfterARestart)
{
    const QString folder = hxtest::tempPath("seen");
    {
        ReplayGuard guard;
        guard.setFolder(folder);
        guard.setKey(kKey);
        ASSERT_TRUE(guard.claim(iv(1), iv(2), nullptr));
        EXPECT_TRUE(guard.takeReplyIV(iv(2)));
        EXPECT_FALSE(guard.takeReplyIV(iv(2))) << "a reply IV serves one reply";
        EXPECT_FALSE(guard.takeReplyIV(iv(9))) << "never claimed";
    }
    ReplayGuard restarted;
    restarted.setKey(kKey); // the key may come before the folder
    restarted.setFolder(folder);
    struct Case {
        const char* name;
        QByteArray request;
        QByteArray reply;
        bool accepted;
    };
    const Case cases[] = {
        {"the same request again", iv(1), iv(2), false},
        {"a fresh request naming the old reply IV", iv(3), iv(2), false},
        {"a reply IV that was a request's", iv(4), iv(1), false},
        {"one IV for both", iv(5), iv(5), false},
        {"a short IV", iv(6), "short", false},
        {"a fresh request", iv(7), iv(8), true},
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_EQ(restarted.claim(c.request, c.reply, &why), c.accepted) << c.name;
        EXPECT_EQ(why.isEmpty(), c.accepted) << c.name;
    }
    // Under another key nothing of this one counts.
    restarted.setKey(QByteArray(32, 'o'));
    EXPECT_TRUE(restarted.claim(iv(1), iv(2), nullptr));
    EXPECT_NE(QFileInfo(restarted.filePath()).fileName().toStdString().find(".seen"), std::string::npos);
    EXPECT_EQ(QFile(restarted.filePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST(ReplayGuard, ARecordTornByACrashIsDroppedAndTheRestKept)
{
    const QString folder = hxtest::tempPath("seen");
    QString path;
    {
        ReplayGuard guard;
        guard.setFolder(folder);
        guard.setKey(kKey);
        ASSERT_TRUE(guard.claim(iv(1), iv(2), nullptr));
        path = guard.filePath();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(iv(3).left(7)); // the crash came mid-record: that request never ran
    file.close();

    ReplayGuard restarted;
    restarted.setFolder(folder);
    restarted.setKey(kKey);
    EXPECT_EQ(QFileInfo(path).size(), 24);
    EXPECT_FALSE(restarted.claim(iv(1), iv(2), nullptr));
    EXPECT_TRUE(restarted.claim(iv(3), iv(4), nullptr));
    EXPECT_EQ(QFileInfo(path).size(), 48);
}

TEST(ReplayGuard, MemoryAndFileStayBoundedAndTheLatestStayRefused)
{
    const int capacity = 8;
    ReplayGuard guard(capacity);
    guard.setFolder(hxtest::tempPath("seen"));
    guard.setKey(kKey);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(guard.claim(iv(2 * i), iv(2 * i + 1), nullptr)) << i;
        ASSERT_LE(guard.size(), std::size_t(2 * capacity));
        ASSERT_LE(QFileInfo(guard.filePath()).size(), 2 * capacity * 24);
    }
    for (int i = 100 - capacity; i < 100; ++i)
        EXPECT_FALSE(guard.claim(iv(2 * i), iv(2 * i + 1), nullptr)) << i;

    ReplayGuard restarted(capacity);
    restarted.setFolder(guard.filePath().section('/', 0, -2));
    restarted.setKey(kKey);
    EXPECT_FALSE(restarted.claim(iv(198), iv(199), nullptr));
}
