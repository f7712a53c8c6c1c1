// Unpacking a 512 MiB zstd fileset stream (eight 64 MiB files, one frame each, made by our
// compressor at run time) with ZstdFilesetExtractor against `zstd -d` of the same data file.
// Read the two throughputs as a ratio; the goal is at least 0.9 of zstd's.
#include "core/fileset/ZstdCompressor.h"
#include "core/fileset/ZstdFileBufferProvider.h"
#include "core/fileset/ZstdFilesetExtractor.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kFiles = 8;
constexpr qint64 kFileSize = 64ll << 20;

std::string local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

struct Stream {
    QTemporaryDir folder;
    QString dataFile;
    gpb_https_filesets::DataIndexEntry index;
    qint64 plainBytes = 0;
};

// Text-like bytes: runs of a small alphabet, so the frames compress about 3:1 as many payloads do.
Stream& stream()
{
    static Stream s = [] {
        Stream made;
        std::vector<std::string> inputs;
        quint32 seed = 12345;
        QByteArray chunk(int(kFileSize), Qt::Uninitialized);
        for (int f = 0; f < kFiles; ++f) {
            for (qsizetype i = 0; i < chunk.size(); ++i) {
                seed = seed * 1103515245u + 12345u;
                chunk[i] = char('a' + ((seed >> 16) % ((seed >> 28) + 4)));
            }
            const QString path = made.folder.filePath(QStringLiteral("in%1").arg(f));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(chunk) != chunk.size())
                std::abort();
            inputs.push_back(local(path));
            made.plainBytes += chunk.size();
        }
        made.dataFile = made.folder.filePath(QStringLiteral("data"));
        std::vector<uint64_t> sizes;
        ZstdCompressor::compressFiles(std::make_unique<ZstdFileBufferProvider>(local(made.dataFile)), inputs,
                                      [&](const std::string&, uint64_t size) { sizes.push_back(size); });
        made.index.set_data_suffix(1);
        for (int f = 0; f < kFiles; ++f) {
            auto* entry = made.index.add_entries();
            entry->set_file_id(uint32_t(f + 1));
            entry->set_compressed_data_size(sizes[size_t(f)]);
            QFile::remove(made.folder.filePath(QStringLiteral("in%1").arg(f)));
        }
        return made;
    }();
    return s;
}

void BM_ZstdCommandReference(benchmark::State& state)
{
    Stream& s = stream();
    const QString out = s.folder.filePath(QStringLiteral("zstd-out"));
    for (auto _ : state) {
        QProcess zstd;
        zstd.start(QStringLiteral("/usr/bin/zstd"), {QStringLiteral("-d"), QStringLiteral("-q"), QStringLiteral("-f"),
                                                     s.dataFile, QStringLiteral("-o"), out});
        if (!zstd.waitForFinished(600000) || zstd.exitCode() != 0) {
            state.SkipWithError("zstd -d failed");
            break;
        }
    }
    QFile::remove(out);
    state.SetBytesProcessed(state.iterations() * s.plainBytes);
}

void BM_ZstdFilesetExtractor(benchmark::State& state)
{
    Stream& s = stream();
    const QString outFolder = s.folder.path();
    for (auto _ : state) {
        ZstdFilesetExtractor extractor(local(s.dataFile), s.index);
        extractor.extractAll([&](const gpb_https_filesets::FileIndexEntry& e) {
            return local(outFolder + QStringLiteral("/out%1").arg(e.file_id()));
        });
    }
    for (int f = 1; f <= kFiles; ++f)
        QFile::remove(outFolder + QStringLiteral("/out%1").arg(f));
    state.SetBytesProcessed(state.iterations() * s.plainBytes);
}

BENCHMARK(BM_ZstdCommandReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ZstdFilesetExtractor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
