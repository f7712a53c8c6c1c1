// Streaming checksums against their in-memory references: getCRCFromDevice against one zlib
// crc32 call over the same bytes, calculateMd5 of a file against QCryptographicHash::hash.
// Read the results as ratios within one run.
#include "core/foundation/CRC32.h"
#include "core/http/FileHashVerifier.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <zlib.h>

namespace {

const QByteArray& payload()
{
    static const QByteArray data = [] {
        QByteArray d(32 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < d.size(); ++i)
            d[i] = char((i * 2654435761u) >> 24);
        return d;
    }();
    return data;
}

void BM_ZlibCrcReference(benchmark::State& state)
{
    const QByteArray& data = payload();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32_z(0, reinterpret_cast<const Bytef*>(data.constData()), size_t(data.size())));
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_ZlibCrcReference);

void BM_CrcFromDevice(benchmark::State& state)
{
    QByteArray data = payload();
    for (auto _ : state) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(getCRCFromDevice(&buffer));
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_CrcFromDevice);

QString payloadFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("payload.bin"));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(payload());
        return p;
    }();
    return path;
}

void BM_Md5InMemoryReference(benchmark::State& state)
{
    const QByteArray& data = payload();
    for (auto _ : state)
        benchmark::DoNotOptimize(QCryptographicHash::hash(data, QCryptographicHash::Md5));
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_Md5InMemoryReference);

void BM_Md5OfFile(benchmark::State& state)
{
    const QString path = payloadFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(FileHashVerifier::calculateMd5(path));
    state.SetBytesProcessed(state.iterations() * payload().size());
}
BENCHMARK(BM_Md5OfFile);

void BM_CrcOfFile(benchmark::State& state)
{
    const QString path = payloadFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(getCRC32FromFileAtPath(path));
    state.SetBytesProcessed(state.iterations() * payload().size());
}
BENCHMARK(BM_CrcOfFile);

} // namespace

BENCHMARK_MAIN();
