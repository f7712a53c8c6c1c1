// One work-list pass over 3,000 pending actions of which none is due yet: what every two-second
// tick costs while a large work list waits. The reference sorts a copy of the same list alone,
// the one step of the pass that must touch every action. Goal: under 10 ms a pass.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/daemon/RoomHooks.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "tests/support/CatalogTestAccess.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

constexpr std::int64_t kNow = 1'700'000'000;
HX::Catalog* g_catalog = nullptr;

void fill(HX::Catalog& catalog)
{
    const HX::ActionType types[] = {HX::ActionType::checkRequirements, HX::ActionType::downloadFiles,
                                    HX::ActionType::activateFiles};
    for (uint i = 0; i < 3000; ++i) {
        CatalogTestAccess::worklist(catalog).append(std::make_shared<HX::ActionContainer>(
            kNow + 60 + (i * 7919) % 86400, types[i % 3], 10000 + i / 3, 1, 1 + i / 3,
            QStringLiteral("Fileset %1").arg(i / 3), QStringLiteral("1.0"), QList<HX::ActionDependency>(), false, 0,
            1, 0, QByteArray()));
    }
}

void BM_PassOver3000PendingActions(benchmark::State& state)
{
    for (auto _ : state)
        g_catalog->processWorklist();
    if (CatalogTestAccess::worklist(*g_catalog).size() != 3000)
        state.SkipWithError("an action ran");
}

void BM_ReferenceSortOfTheSameList(benchmark::State& state)
{
    for (auto _ : state) {
        auto copy = CatalogTestAccess::worklist(*g_catalog);
        std::sort(copy.begin(), copy.end(), HX::actionContainerLessThan);
        benchmark::DoNotOptimize(copy);
    }
}

BENCHMARK(BM_PassOver3000PendingActions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceSortOfTheSameList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setUnitTesting();
    setUnitTestCurrentTime(kNow);
    QTemporaryDir root;
    HX::setSystemRoot(root.path());
    QCoreApplication app(argc, argv);
    HX::installServerRoomHooks();
    // Read once quietly: the pass's own reading then finds no change to announce.
    HX::HXSingleton<HX::PrefManager>::instance()->readConfig(true, false);
    HX::Catalog catalog(false);
    catalog.serverConnection()->setLastAllowed(true);
    fill(catalog);
    g_catalog = &catalog;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
