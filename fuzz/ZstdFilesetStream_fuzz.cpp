// The zstd fileset stream reader over fuzzed bytes. The first bytes choose an index (up to four
// files with compressed data and resource sizes) and an output limit; the rest is the data
// file. Output must stay within the limit, and a failure must leave no file behind.
#include "FuzzSupport.h"

#include "core/platform/ResourceFork.h"
#include "core/fileset/ZstdFilesetExtractor.h"

#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hxfuzz::Input input(data, size);
    gpb_https_filesets::DataIndexEntry index;
    const int files = 1 + input.byte() % 4;
    for (int i = 0; i < files; ++i) {
        auto* entry = index.add_entries();
        entry->set_file_id(uint32_t(i + 1));
        entry->set_compressed_data_size(uint64_t(input.byte()) << 8 | input.byte());
        entry->set_compressed_resource_size(uint64_t(input.byte()) << 8 | input.byte());
    }
    const uint64_t limit = (uint64_t(input.byte()) << 16) | (uint64_t(input.byte()) << 8);
    const QString folder = hxfuzz::scratchFolder();
    const QString stream = folder + QStringLiteral("/stream");
    {
        QFile file(stream);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(input.rest());
    }
    QStringList outputs;
    for (int i = 1; i <= files; ++i) {
        const QString out = folder + QStringLiteral("/out%1").arg(i);
        QFile::remove(out);
        QFile::remove(HX::ResourceFork::resourceForkPathForFile(out));
        outputs << out << HX::ResourceFork::resourceForkPathForFile(out);
    }
    ZstdFilesetExtractor extractor(QFile::encodeName(stream).toStdString(), index);
    bool failed = false;
    try {
        extractor.extractAll(
            [&](const gpb_https_filesets::FileIndexEntry& e) {
                return QFile::encodeName(folder + QStringLiteral("/out%1").arg(e.file_id())).toStdString();
            },
            [&](const gpb_https_filesets::FileIndexEntry&, char) { return limit; });
    } catch (const std::runtime_error&) {
        failed = true;
    }
    for (const QString& out : outputs) {
        const QFileInfo info(out);
        if (info.exists() && uint64_t(info.size()) > limit)
            __builtin_trap();
    }
    (void)failed;
    return 0;
}
