// One manifest pass over a user manifest of 3,000 filesets (each third one with two
// dependencies, some with activation windows) into an empty work list, the catalog file save
// included. The reference reads and parses the same manifest file alone, so the ratio is what
// merging, conflict resolution and planning cost on top of reading. Goal: under 50 ms a pass.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/daemon/RoomHooks.h"
#include "QtClient/settings/PathTool.h"

#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "tests/support/CatalogTestAccess.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

constexpr std::int64_t kNow = 1'700'000'000;
HX::Catalog* g_catalog = nullptr;
QString g_path;

QByteArray manifestFile()
{
    gpb_client::UserManifest manifest;
    manifest.set_model_number(7);
    manifest.set_user_id(42);
    for (uint i = 1; i <= 3000; ++i) {
        auto* e = manifest.add_filesets();
        e->set_revision_id(10000 + i);
        e->set_version(1);
        e->set_id(i);
        e->set_association_id(1 + i % 17);
        e->set_distance_to_target(i % 3);
        e->set_fileset_name("Fileset " + std::to_string(i));
        e->set_fileset_revision_name("1.0");
        if (i % 5 == 0) {
            e->set_activate_time(kNow + 3600);
            e->set_passive_time(kNow + 7200);
        }
        if (i % 3 == 0) {
            for (uint d = 1; d <= 2; ++d) {
                auto* dep = e->add_dependencies();
                dep->set_fileset_revision_id(10000 + (i + d) % 3000 + 1);
                dep->set_version(1);
                dep->set_fileset_id((i + d) % 3000 + 1);
            }
        }
    }
    const std::string body = manifest.SerializeAsString();
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), out.data());
    return out + QByteArray::fromStdString(body);
}

void BM_ProcessManifestOf3000Filesets(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        CatalogTestAccess::worklist(*g_catalog).clear();
        CatalogTestAccess::modelNumber(*g_catalog) = 7;
        state.ResumeTiming();
        if (!g_catalog->processManifestFiles({g_path}))
            state.SkipWithError("manifest not processed");
    }
    state.counters["actions"] = double(CatalogTestAccess::worklist(*g_catalog).size());
}

void BM_ReferenceReadOfTheSameManifest(benchmark::State& state)
{
    for (auto _ : state) {
        gpb_client::UserManifest manifest;
        benchmark::DoNotOptimize(HX::Catalog::loadManifestFile(g_path, manifest));
    }
}

BENCHMARK(BM_ProcessManifestOf3000Filesets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceReadOfTheSameManifest)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setUnitTesting();
    setUnitTestCurrentTime(kNow);
    QTemporaryDir root;
    HX::setSystemRoot(root.path());
    QCoreApplication app(argc, argv);
    // The status reports read the catalog's side of each revision through the server link's hooks.
    HX::installServerRoomHooks();
    HX::Catalog catalog(false);
    CatalogTestAccess::userID(catalog) = ucgid_t(42);
    g_catalog = &catalog;
    // A stored manifest of the current model: the pass files nothing away between runs.
    g_path = HX::PathTool::existingManifestPathForModelNumber(7);
    QDir().mkpath(QFileInfo(g_path).absolutePath());
    QFile file(g_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(manifestFile()) <= 0)
        return 1;
    file.close();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
