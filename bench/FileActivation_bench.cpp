// Activating 10,000 small files (4 KiB on average, in 100 folders) from their passive copies
// with HX::File::activateFile, owner, mode, dates and flags included, against `cp -a` of the same
// tree. Read the two times as a ratio (printed at the end from interleaved rounds).
#include "QtClient/fileset/File.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/SystemRoot.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 10000;
constexpr int kFolders = 100;

QByteArray contentFor(int i)
{
    // 1 to 7 KiB, 4 KiB on average.
    return QByteArray(1024 * (1 + i % 7), char('a' + i % 26));
}

struct Tree {
    QTemporaryDir root;
    std::vector<HX::File> files;
};

Tree& tree()
{
    static Tree t = [] {
        Tree made;
        HX::setSystemRoot(made.root.path());
        HX::HXSingleton<HX::PrefManager>::instance()->dataRootPath = HX::systemPath(QStringLiteral("/private/var/Halvex"));
        HX::PathTool::getBasePath();
        made.files.reserve(kFiles);
        for (int i = 0; i < kFiles; ++i) {
            accessRecord access;
            access.uid = 0;
            access.gid = 0;
            access.mode = 0644;
            const QByteArray data = contentFor(i);
            HX::File file(1, quint32(i + 1), 200, QStringLiteral("f%1").arg(i), 0, 0, 1600000000, 1650000000,
                          data.size(), 0, 0, 0, 0, access, 0, QByteArray());
            file.targetPath = HX::systemPath(QStringLiteral("/Apps/d%1/f%2").arg(i % kFolders).arg(i));
            made.files.push_back(file);
        }
        return made;
    }();
    return t;
}

void writeSources(const QString& folder, bool passive)
{
    Tree& t = tree();
    for (int i = 0; i < kFiles; ++i) {
        const QString path = passive ? HX::PathTool::getPassivePathForFile(t.files[size_t(i)].fileID)
                                     : folder + QStringLiteral("/d%1/f%2").arg(i % kFolders).arg(i);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(contentFor(i)) < 0)
            std::abort();
    }
}

void prepareActivation()
{
    tree(); // sets the system root
    QDir(HX::systemPath(QStringLiteral("/Apps"))).removeRecursively();
    for (int d = 0; d < kFolders; ++d)
        QDir().mkpath(HX::systemPath(QStringLiteral("/Apps/d%1").arg(d)));
    writeSources(QString(), true);
}

void activateAll()
{
    const PListDocument properties;
    for (HX::File& file : tree().files) {
        file.recentSuccess = false;
        if (file.activateFile(properties) != 0)
            std::abort();
    }
}

void BM_ActivateFiles(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        prepareActivation();
        state.ResumeTiming();
        activateAll();
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ActivateFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

QString prepareCpSource()
{
    tree();
    const QString source = HX::systemPath(QStringLiteral("/cp-source"));
    QDir(source).removeRecursively();
    for (int d = 0; d < kFolders; ++d)
        QDir().mkpath(source + QStringLiteral("/d%1").arg(d));
    writeSources(source, false);
    return source;
}

void copyAll(const QString& source)
{
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), source, HX::systemPath(QStringLiteral("/cp-target"))}) != 0)
        std::abort();
}

void BM_CpArchive(benchmark::State& state)
{
    const QString source = prepareCpSource();
    for (auto _ : state) {
        state.PauseTiming();
        QDir(HX::systemPath(QStringLiteral("/cp-target"))).removeRecursively();
        state.ResumeTiming();
        copyAll(source);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_CpArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

double millisecondsOf(const std::function<void()>& run)
{
    const auto started = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

// Both sides in turns within one run, so that the machine's load meets them alike.
void printRatio()
{
    const QString source = prepareCpSource();
    const char* value = std::getenv("HX_BENCH_ROUNDS");
    const int rounds = value && std::atoi(value) > 0 ? std::atoi(value) : 5;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        prepareActivation();
        QDir(HX::systemPath(QStringLiteral("/cp-target"))).removeRecursively();
        double ours = 0, cp = 0;
        if (round % 2 == 0) {
            ours = millisecondsOf(activateAll);
            cp = millisecondsOf([&] { copyAll(source); });
        } else {
            cp = millisecondsOf([&] { copyAll(source); });
            ours = millisecondsOf(activateAll);
        }
        ratios.push_back(ours / cp);
        std::printf("round %d: activation %.0f ms, cp -a %.0f ms, ratio %.2f\n", round + 1, ours, cp, ours / cp);
    }
    std::sort(ratios.begin(), ratios.end());
    std::string load;
    std::getline(std::ifstream("/proc/loadavg"), load);
    std::printf("ratio activation / cp -a over %d interleaved rounds: min %.2f median %.2f max %.2f (goal <= 1.3); "
                "load average %s\n",
                rounds, ratios.front(), ratios[ratios.size() / 2], ratios.back(), load.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    // The daemon's own log threshold unless asked otherwise (HX_BENCH_LOG_THRESHOLD=99 builds
    // every DEBUG line too): lines below it are never built, as in the daemon.
    const char* threshold = std::getenv("HX_BENCH_LOG_THRESHOLD");
    dlog_set_threshold(threshold && std::atoi(threshold) > 0 ? std::atoi(threshold)
                                                             : HX::HXSingleton<HX::PrefManager>::instance()->debugLevel);
    std::printf("log threshold %d\n", dlog_get_threshold());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatio();
    return 0;
}
