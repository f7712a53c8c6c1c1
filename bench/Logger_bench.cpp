// A disabled log line should cost about what a bare comparison costs (read as a ratio to
// BM_BareComparison); an enabled line without a file shows what building the text costs.
#include "core/foundation/Logger.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

#include <atomic>

namespace {

std::atomic<int> g_limit{7};

void BM_BareComparison(benchmark::State& state)
{
    int hits = 0;
    for (auto _ : state) {
        if (g_limit.load(std::memory_order_relaxed) >= DEBUG)
            ++hits;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_BareComparison);

void BM_DisabledLine(benchmark::State& state)
{
    dlog_set_threshold(WARN);
    const QString name = QStringLiteral("component");
    for (auto _ : state)
        LOG_DEBUG("[Bench] %1 did %2 things in %3", name, 42, std::chrono::milliseconds(5));
}
BENCHMARK(BM_DisabledLine);

void BM_EnabledLineWithoutFile(benchmark::State& state)
{
    dlog_set_threshold(DEBUG);
    const QString name = QStringLiteral("component");
    for (auto _ : state)
        LOG_DEBUG("[Bench] %1 did %2 things in %3", name, 42, std::chrono::milliseconds(5));
}
BENCHMARK(BM_EnabledLineWithoutFile);

// The parts of an enabled line: the local time and the text.
void BM_LocalTime(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QDateTime::currentDateTime());
}
BENCHMARK(BM_LocalTime);

void BM_FormatOnly(benchmark::State& state)
{
    const QString name = QStringLiteral("component");
    for (auto _ : state)
        benchmark::DoNotOptimize(qstr("[Bench] %1 did %2 things in %3", name, 42, std::chrono::milliseconds(5)));
}
BENCHMARK(BM_FormatOnly);

} // namespace

BENCHMARK_MAIN();
