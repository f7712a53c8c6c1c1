// The daemon's idle cost: hxcld (the entry with its system root in a temporary folder) runs
// against a server that nothing answers; after start-up has settled, its resident memory and
// the CPU time it used over the measuring window are read from /proc. Goal: under 40 MB
// resident and under 0.1% of one core.
//
//   DaemonIdle_bench [--window=SECONDS]   (default 60; a shorter window is fine for a quick look)
#include "ProcessCpuTime.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int g_windowSeconds = 60;

long long residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void BM_DaemonIdle(benchmark::State& state)
{
    QTemporaryDir root;
    QDir().mkpath(root.path() + "/usr/local/etc");
    QFile config(root.path() + "/usr/local/etc/hxcld.plist");
    config.open(QIODevice::WriteOnly);
    config.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                 "<key>server</key><string>127.0.0.1</string><key>primaryPort</key><integer>1998</integer>"
                 "</dict></plist>\n");
    config.close();
    for (auto _ : state) {
        QProcess daemon;
        daemon.setProgram(QStringLiteral(HX_BENCH_HXCLD_ROOTED));
        daemon.setArguments({root.path()});
        daemon.setStandardOutputFile(QProcess::nullDevice());
        daemon.setStandardErrorFile(QProcess::nullDevice());
        daemon.start();
        if (!daemon.waitForStarted(10000)) {
            state.SkipWithError("hxcld_rooted did not start");
            return;
        }
        const qint64 pid = daemon.processId();
        // Start-up (the first certificate check against nothing) settles within about 20 s.
        QThread::sleep(20);
        const long long before = processCpuTicks(pid);
        QThread::sleep(static_cast<unsigned long>(g_windowSeconds));
        const long long after = processCpuTicks(pid);
        const long long rss = residentKiB(pid);
        daemon.terminate();
        daemon.waitForFinished(10000);
        const double seconds = double(after - before) / double(::sysconf(_SC_CLK_TCK));
        state.counters["resident_MB"] = double(rss) / 1024.0;
        state.counters["cpu_percent_of_core"] = 100.0 * seconds / g_windowSeconds;
        state.counters["window_s"] = g_windowSeconds;
        state.SetIterationTime(g_windowSeconds);
    }
}
BENCHMARK(BM_DaemonIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--window=", 9) == 0)
            g_windowSeconds = std::max(1, std::atoi(argv[i] + 9));
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
