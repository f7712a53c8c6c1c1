// Activating 10,000 small files (4 KiB on average, in 100 folders) from their passive copies
// with HX::File::activateFile, owner, mode, dates and flags included, against `cp -a` of the same
// tree. Read the two times as a ratio; the goal is at most 1.2 times cp's.
#include "QtClient/fileset/File.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/SystemRoot.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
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

void BM_ActivateFiles(benchmark::State& state)
{
    Tree& t = tree();
    const PListDocument properties;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(HX::systemPath(QStringLiteral("/Apps"))).removeRecursively();
        for (int d = 0; d < kFolders; ++d)
            QDir().mkpath(HX::systemPath(QStringLiteral("/Apps/d%1").arg(d)));
        writeSources(QString(), true);
        state.ResumeTiming();
        for (HX::File& file : t.files) {
            file.recentSuccess = false;
            if (file.activateFile(properties) != 0)
                std::abort();
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ActivateFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CpArchive(benchmark::State& state)
{
    tree();
    const QString source = HX::systemPath(QStringLiteral("/cp-source"));
    const QString target = HX::systemPath(QStringLiteral("/cp-target"));
    QDir(source).removeRecursively();
    for (int d = 0; d < kFolders; ++d)
        QDir().mkpath(source + QStringLiteral("/d%1").arg(d));
    writeSources(source, false);
    for (auto _ : state) {
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), source, target}) != 0)
            std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_CpArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
