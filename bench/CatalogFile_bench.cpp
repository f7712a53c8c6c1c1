// Saving and reading the catalog file with 5,000 work-list actions (two dependencies each,
// every other one with a schedule) and 1,000 held revisions. The save includes the fsync of
// the crash-safe write; the reference writes the same number of bytes through the same
// crash-safe writer, so the ratio is what building the file costs on top of the disk.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/settings/PathTool.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SafeFile.h"
#include "core/foundation/SystemRoot.h"
#include "tests/support/CatalogTestAccess.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

HX::Catalog* g_catalog = nullptr;

const QByteArray kSlot = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20260105T090000\r\nDTEND:20260105T170000\r\n"
                         "RRULE:FREQ=WEEKLY;BYDAY=MO\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

void fill(HX::Catalog& catalog)
{
    for (uint r = 1; r <= 1000; ++r)
        CatalogTestAccess::inventory(catalog).insert(r, QSharedPointer<HX::FilesetContainer>::create(&catalog, r, 2, r + 100000, QString(),
                                                                                  QString(), kFSActive, 1700000000L));
    for (int i = 0; i < 5000; ++i) {
        const uint r = uint(i / 7) + 1;
        CatalogTestAccess::worklist(catalog) << std::make_shared<HX::ActionContainer>(
            1700000000 + i, static_cast<HX::ActionType>(i % 7), r, 2, r + 100000, QString(), QString(),
            QList<HX::ActionDependency>{{r + 1, 1, r + 100001}, {r + 2, 1, r + 100002}}, false, 0, 9, 0,
            i % 2 ? kSlot : QByteArray());
    }
}

void BM_SaveCatalog(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_catalog->saveCatalog());
    state.counters["bytes"] = double(QFile(HX::PathTool::catalogFilePath()).size());
}

void BM_ReferenceSafeWriteOfTheSameBytes(benchmark::State& state)
{
    g_catalog->saveCatalog();
    QFile file(HX::PathTool::catalogFilePath());
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    const QString path = HX::PathTool::catalogFilePath() + QStringLiteral(".reference");
    for (auto _ : state)
        benchmark::DoNotOptimize(HX::SafeFile::write(path, bytes, 0644));
}

void BM_ReadCatalog(benchmark::State& state)
{
    g_catalog->saveCatalog();
    for (auto _ : state) {
        HX::Catalog reader(false);
        benchmark::DoNotOptimize(CatalogTestAccess::worklist(reader).size());
        if (CatalogTestAccess::worklist(reader).size() != 5000)
            state.SkipWithError("catalog not read back");
    }
}

void BM_ReferenceReadOfTheSameBytes(benchmark::State& state)
{
    g_catalog->saveCatalog();
    for (auto _ : state) {
        QByteArray bytes;
        benchmark::DoNotOptimize(HX::SafeFile::read(HX::PathTool::catalogFilePath(), bytes));
    }
}

BENCHMARK(BM_SaveCatalog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceSafeWriteOfTheSameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCatalog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceReadOfTheSameBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setUnitTesting();
    // On the disk (not a memory file system), so the fsync is a real one.
    QTemporaryDir root(QStringLiteral("/var/tmp/hx-catalog-bench-XXXXXX"));
    HX::setSystemRoot(root.path());
    QCoreApplication app(argc, argv);
    HX::Catalog catalog(false);
    fill(catalog);
    g_catalog = &catalog;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
