// Reading a framed message from a device through the chunked input stream, against the
// library parsing the same bytes from one array (the reference): the ratio is the cost of
// going through the device without first gathering the message.
#include "core/transport/GPBUtilities.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QtEndian>

namespace {

QByteArray framedList(int entries, int plistBytes)
{
    gpb_server::FilesetPropertiesList list;
    for (int i = 0; i < entries; ++i) {
        auto* p = list.add_fs_property();
        p->set_id(unsigned(i));
        p->set_version(1);
        p->set_found(true);
        p->set_plist_data(std::string(size_t(plistBytes), char('a' + i % 26)));
    }
    const QByteArray body = HX::GPBUtilities::convertToByteArray(list);
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), bytes.data());
    return bytes + body;
}

void BM_ReadFramedFromDevice(benchmark::State& state)
{
    QByteArray bytes = framedList(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        gpb_server::FilesetPropertiesList list;
        benchmark::DoNotOptimize(HX::GPBUtilities::readMessageFromDevice(&buffer, list, false, 0,
                                                                         HX::GPBUtilities::kNoMaxSize));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void BM_ReferenceParseFromArray(benchmark::State& state)
{
    const QByteArray bytes = framedList(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        gpb_server::FilesetPropertiesList list;
        benchmark::DoNotOptimize(list.ParseFromArray(bytes.constData() + 4, int(bytes.size() - 4)));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

} // namespace

// Many small entries, and a few large ones spanning several chunks.
BENCHMARK(BM_ReadFramedFromDevice)->Args({10000, 16})->Args({8, 1 << 20});
BENCHMARK(BM_ReferenceParseFromArray)->Args({10000, 16})->Args({8, 1 << 20});

BENCHMARK_MAIN();
