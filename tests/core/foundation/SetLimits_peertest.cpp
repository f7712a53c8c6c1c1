// Start-up's open-file limit as the kernel is asked for it: a child lowers its limits, calls
// setLimits() under strace, and the request it makes is read from the trace. This shows what a
// root daemon asks for even where the container withholds the right to raise a hard limit.
#include "core/foundation/Validators.h"

#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <sys/resource.h>
#include <unistd.h>

namespace {


TEST(SetLimitsTraceChild, LowerTheLimitsThenSetLimits)
{
    const QByteArray soft = qgetenv("HX_SETLIMITS_SOFT");
    const QByteArray hard = qgetenv("HX_SETLIMITS_HARD");
    if (soft.isEmpty() || hard.isEmpty())
        GTEST_SKIP() << "child helper";
    rlimit limits{rlim_t(soft.toULongLong()), rlim_t(hard.toULongLong())};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limits), 0);
    setLimits();
}

struct Request {
    unsigned long long soft = 0;
    unsigned long long hard = 0;
};

// strace writes round values as products ("12*1024").
unsigned long long number(const QString& text)
{
    unsigned long long value = 1;
    for (const QString& factor : text.split(QLatin1Char('*')))
        value *= factor.toULongLong();
    return value;
}

// The open-file requests the child made, in order (the child's own lowering first).
QList<Request> tracedRequests(unsigned long long soft, unsigned long long hard)
{
    const QString trace = hxtest::tempPath(QStringLiteral("setlimits-%1-%2.trace").arg(soft).arg(hard));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HX_SETLIMITS_SOFT"), QString::number(soft));
    env.insert(QStringLiteral("HX_SETLIMITS_HARD"), QString::number(hard));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("/usr/bin/strace"),
                  {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-e"),
                   QStringLiteral("trace=prlimit64,setrlimit"), QStringLiteral("-o"), trace, QStringLiteral("--"),
                   QCoreApplication::applicationFilePath(),
                   QStringLiteral("--gtest_filter=SetLimitsTraceChild.LowerTheLimitsThenSetLimits")});
    EXPECT_TRUE(process.waitForFinished(60000)) << "strace did not end";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QFile file(trace);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << trace.toStdString();
    const QRegularExpression set(
        QStringLiteral(R"((?:prlimit64\(0, |setrlimit\()RLIMIT_NOFILE, \{rlim_cur=([0-9*]+), rlim_max=([0-9*]+)\})"));
    QList<Request> requests;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QRegularExpressionMatch m = set.match(QString::fromUtf8(line));
        if (m.hasMatch())
            requests.append({number(m.captured(1)), number(m.captured(2))});
    }
    return requests;
}

TEST(SetLimitsTrace, RootAsksForTheDaemonsNeedAsBothLimits)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "raising a hard limit is root's";
    if (!QFile::exists(QStringLiteral("/usr/bin/strace")))
        GTEST_SKIP() << "no /usr/bin/strace";
    struct Row {
        unsigned long long soft, hard;
        bool asks;
        Request wanted;
    };
    // The child may lower its limits but not raise its hard limit above ours.
    rlimit ours{};
    getrlimit(RLIMIT_NOFILE, &ours);
    const unsigned long long high = ours.rlim_max == RLIM_INFINITY ? 1048576ull : ours.rlim_max;
    QList<Row> rows = {
        {256, 4096, true, {12288, 12288}},  // a hard limit below the need is raised to it
        {256, 12288, true, {12288, 12288}}, // exactly the need
    };
    if (high > 12288) {
        rows.append({256, high, true, {12288, high}}); // a higher hard limit is kept, never lowered
        rows.append({high, high, false, {}});          // a soft limit above the need is left alone
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "soft " << row.soft << ", hard " << row.hard);
        const QList<Request> all = tracedRequests(row.soft, row.hard);
        qsizetype lowered = -1;
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all[i].soft == row.soft && all[i].hard == row.hard)
                lowered = i;
        ASSERT_GE(lowered, 0) << "the child's own lowering is not in the trace";
        // The first request after the child's lowering is setLimits' own (the test harness may
        // put its limits back later).
        const QList<Request> after = all.mid(lowered + 1);
        if (!row.asks) {
            for (const Request& request : after)
                EXPECT_NE(request.soft, 12288u) << "setLimits asked for a change it did not need";
            continue;
        }
        ASSERT_FALSE(after.isEmpty()) << "setLimits asked for nothing";
        EXPECT_EQ(after.first().soft, row.wanted.soft);
        EXPECT_EQ(after.first().hard, row.wanted.hard);
    }
}

} // namespace
