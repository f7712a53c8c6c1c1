// Zstd fileset streams: what ZstdFilesetCompressor writes, ZstdFilesetExtractor restores, fork
// by fork and from byte ranges; broken input never leaves a partial file behind.
#include "core/platform/ResourceFork.h"
#include "core/fileset/ZstdCompressor.h"
#include "core/fileset/ZstdFileBufferProvider.h"
#include "core/fileset/ZstdFilesetCompressor.h"
#include "core/fileset/ZstdFilesetExtractor.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/ServingSettings.h"

#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>
// For the frame header size of the corruption case.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

namespace {

std::string local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Takes the whole top byte of each step, so the output is close to incompressible and a compressed
// fork stays about as long as its content. Equal seeds give equal bytes; the fixture gives each
// random fork its own seed, so that swapped forks show up.
QByteArray pseudoRandom(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = char(seed >> 24);
    }
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString forkPath(uint32_t id, char fork)
{
    return QFile::decodeName(QByteArray::fromStdString(ZstdFilesetCompressor::pathForFile(id, fork)));
}

// ZSTD_compressBound gives the worst-case length, so the one-shot call cannot run out of room; the
// frame is then cut to the bytes really written. The one-shot call also records the content size
// in the frame header.
QByteArray zstdFrame(const QByteArray& content)
{
    QByteArray frame(int(ZSTD_compressBound(size_t(content.size()))), Qt::Uninitialized);
    const size_t size = ZSTD_compress(frame.data(), size_t(frame.size()), content.constData(), size_t(content.size()), 1);
    EXPECT_FALSE(ZSTD_isError(size));
    frame.truncate(int(size));
    return frame;
}

// Returns the text of what the call throws, so a test can compare it with one EXPECT_EQ. A call
// that returns normally gives the marker, which no expected message equals.
std::string runtimeError(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no exception>";
}

// SetUp lays out four files with different fork combinations and packs them into one data file
// with its index, the pair that the tests read. forks, the ids passed to the compressor and the
// index entries share one order, so forks[i] belongs to index.entries(i).
class ZstdFilesetStreams : public ::testing::Test {
protected:
    void SetUp() override
    {
        gDataFolderPath = hxtest::tempPath(QStringLiteral("data"));
        forks = {
            {101, pseudoRandom(300000, 1), pseudoRandom(5000, 2)}, // both forks, data above one buffer
            {102, QByteArray(2 * 1024 * 1024, 'b'), QByteArray()}, // compressible, no resource fork
            {103, QByteArray(), pseudoRandom(777, 3)},            // a resource fork only
            {104, QByteArray(), QByteArray()},                     // empty data fork file
        };
        for (const Forks& f : forks) {
            // 103 gets no data file at all, while 104 gets one of zero bytes. The compressor has
            // to take both, and the index shows a data size of 0 for each.
            if (!f.data.isEmpty() || f.id == 104)
                writeFile(forkPath(f.id, 'D'), f.data);
            if (!f.resource.isEmpty())
                writeFile(forkPath(f.id, 'R'), f.resource);
        }
        dataFile = hxtest::tempPath(QStringLiteral("data-7"));
        index = ZstdFilesetCompressor::compressFiles(std::make_unique<ZstdFileBufferProvider>(local(dataFile)),
                                                     {101, 102, 103, 104}, 7);
    }
    // gDataFolderPath is global, so it is cleared for the tests that run later in this process.
    void TearDown() override { gDataFolderPath.clear(); }

    // Only names the path. The extractor does not create folders, so a test calls mkpath for out
    // before it extracts there.
    QString outPath(uint32_t id) const { return hxtest::tempPath(QStringLiteral("out/%1").arg(id)); }

    struct Forks {
        uint32_t id;
        QByteArray data, resource;
    };
    std::vector<Forks> forks;
    QString dataFile;
    gpb_https_filesets::DataIndexEntry index;
};

TEST_F(ZstdFilesetStreams, IndexDescribesTheFramesOfTheDataFile)
{
    EXPECT_EQ(index.data_suffix(), 7u);
    ASSERT_EQ(index.entries_size(), 4);
    uint64_t total = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(index.entries(i).file_id(), forks[i].id);
        EXPECT_EQ(index.entries(i).compressed_data_size() > 0, !forks[i].data.isEmpty());
        EXPECT_EQ(index.entries(i).compressed_resource_size() > 0, !forks[i].resource.isEmpty());
        total += index.entries(i).compressed_data_size() + index.entries(i).compressed_resource_size();
    }
    EXPECT_EQ(uint64_t(QFileInfo(dataFile).size()), total) << "no header, padding or trailer";
    EXPECT_LT(index.entries(1).compressed_data_size(), 10000u) << "compressed";

    // Each fork is a frame of its own that names its content size.
    const QByteArray bytes = readFile(dataFile);
    const auto firstSize = ZSTD_getFrameContentSize(bytes.constData(), size_t(bytes.size()));
    EXPECT_EQ(firstSize, 300000u);
    // zstd reads the content size from the header at the pointer, so passing the rest of the file
    // with its later frames does no harm. The second frame starts where the first ends and is
    // 101's resource fork, 5000 bytes.
    const qsizetype second = qsizetype(index.entries(0).compressed_data_size());
    EXPECT_EQ(ZSTD_getFrameContentSize(bytes.constData() + second, size_t(bytes.size() - second)), 5000u);
}

TEST_F(ZstdFilesetStreams, ExtractAllRestoresEveryFork)
{
    ZstdFilesetExtractor extractor(local(dataFile), index);
    ASSERT_TRUE(extractor.isValid());
    EXPECT_EQ(extractor.index().entries_size(), 4);
    QDir().mkpath(hxtest::tempPath(QStringLiteral("out")));
    extractor.extractAll([&](const gpb_https_filesets::FileIndexEntry& e) { return local(outPath(e.file_id())); });

    EXPECT_EQ(readFile(outPath(101)), forks[0].data);
    EXPECT_EQ(readFile(HX::ResourceFork::resourceForkPathForFile(outPath(101))), forks[0].resource);
    EXPECT_EQ(readFile(outPath(102)), forks[1].data);
    EXPECT_FALSE(QFile::exists(HX::ResourceFork::resourceForkPathForFile(outPath(102))));
    EXPECT_FALSE(QFile::exists(outPath(103))) << "only the resource fork is written";
    EXPECT_EQ(readFile(HX::ResourceFork::resourceForkPathForFile(outPath(103))), forks[2].resource);
    // crc takes the path of the file, not of its fork, and works although outPath(103) itself was
    // not created. zlib's crc32 over the same 777 bytes is the reference.
    EXPECT_EQ(HX::ResourceFork::crc(outPath(103)), quint32(::crc32(0, reinterpret_cast<const Bytef*>(forks[2].resource.constData()), 777)));
    EXPECT_FALSE(QFile::exists(outPath(104))) << "an entry without bytes makes no file here";

    // Always from the start: a second pass gives the same.
    QFile::remove(outPath(102));
    // An empty path skips an entry, but its frames still count: the input has to move past both
    // frames of 101 to reach 102.
    extractor.extractAll([&](const gpb_https_filesets::FileIndexEntry& e) {
        return e.file_id() == 102 ? local(outPath(102)) : std::string();
    });
    EXPECT_EQ(readFile(outPath(102)), forks[1].data);
    // An empty std::function throws std::bad_function_call when called, so the extractor has to
    // check for it first.
    extractor.extractAll({}); // nothing to do
}

TEST_F(ZstdFilesetStreams, AByteRangeOfOneFileRestoresIt)
{
    const qsizetype start = qsizetype(index.entries(0).compressed_data_size() + index.entries(0).compressed_resource_size());
    const qsizetype length = qsizetype(index.entries(1).compressed_data_size());
    const QString range = hxtest::tempPath(QStringLiteral("range"));
    writeFile(range, readFile(dataFile).mid(start, length));
    // An index with just the one entry makes the extractor count from byte 0 of the cut piece
    // instead of from the frame's place in the full file.
    gpb_https_filesets::DataIndexEntry only;
    *only.add_entries() = index.entries(1);
    ZstdFilesetExtractor extractor(local(range), only);
    const QString out = hxtest::tempPath(QStringLiteral("B"));
    extractor.extractAll([&](const gpb_https_filesets::FileIndexEntry&) { return local(out); });
    EXPECT_EQ(readFile(out), forks[1].data);
}

// One extractor keeps its place in the input between calls, so the steps below depend on their
// order: nothing, 101's data, 101's resource, then the rest.
TEST_F(ZstdFilesetStreams, ExtractMovesThroughTheInputInOrder)
{
    ZstdExtractor extractor(local(dataFile));
    const QString empty = hxtest::tempPath(QStringLiteral("empty"));
    writeFile(empty, "old content");
    extractor.extract(local(empty), 0);
    EXPECT_TRUE(QFile::exists(empty));
    EXPECT_EQ(QFileInfo(empty).size(), 0) << "size 0 truncates to an empty file";
    extractor.extract(std::string(), index.entries(0).compressed_data_size()); // skip 101's data
    const QString resource = hxtest::tempPath(QStringLiteral("r"));
    extractor.extract(local(resource), index.entries(0).compressed_resource_size());
    EXPECT_EQ(readFile(resource), forks[0].resource);
    const QString rest = hxtest::tempPath(QStringLiteral("rest"));
    extractor.extractEverything(local(rest));
    EXPECT_EQ(readFile(rest), forks[1].data + forks[2].resource) << "the remaining frames in one file";
}

TEST_F(ZstdFilesetStreams, OutputBeyondTheLimitIsRefused)
{
    ZstdFilesetExtractor extractor(local(dataFile), index);
    QDir().mkpath(hxtest::tempPath(QStringLiteral("out")));
    const std::string message = runtimeError([&] {
        // The second callback gives the most restored bytes allowed for one fork. 102 holds 2 MiB
        // against a limit of 1 MiB, so extraction breaks off there; kNoLimit lets 101 through
        // before it.
        extractor.extractAll([&](const gpb_https_filesets::FileIndexEntry& e) { return local(outPath(e.file_id())); },
                             [](const gpb_https_filesets::FileIndexEntry& e, char) -> uint64_t {
                                 return e.file_id() == 102 ? 1024 * 1024 : ZstdExtractor::kNoLimit;
                             });
    });
    EXPECT_EQ(message, "Decompression of files broke: more output than expected.");
    EXPECT_FALSE(QFile::exists(outPath(102))) << "the refused file is removed";
    EXPECT_EQ(readFile(outPath(101)), forks[0].data) << "earlier files stay";

    // The exact size passes.
    ZstdFilesetExtractor exact(local(dataFile), index);
    exact.extractAll([&](const gpb_https_filesets::FileIndexEntry& e) { return local(outPath(e.file_id())); },
                     [&](const gpb_https_filesets::FileIndexEntry& e, char fork) -> uint64_t {
                         for (const Forks& f : forks)
                             if (f.id == e.file_id())
                                 return uint64_t(fork == 'D' ? f.data.size() : f.resource.size());
                         return 0;
                     });
    EXPECT_EQ(readFile(outPath(102)), forks[1].data);
}

// Broken input, each with its report; the file being written never stays.
TEST(ZstdExtractorTest, FailureTable)
{
    const QByteArray content = pseudoRandom(200000, 9);
    const QByteArray frame = zstdFrame(content);
    // The first block's type set to the reserved value 3.
    QByteArray corrupt = frame;
    // The header's length varies from frame to frame, so zstd is asked for it; the first block
    // header starts right after.
    const size_t headerSize = ZSTD_frameHeaderSize(frame.constData(), size_t(frame.size()));
    ASSERT_FALSE(ZSTD_isError(headerSize));
    // In the block's first byte, bit 0 marks the last block and bits 1 and 2 hold the type, so
    // 0x06 sets the type to 3 whatever it was.
    corrupt[qsizetype(headerSize)] = char(corrupt[qsizetype(headerSize)] | 0x06);
    // Each row gives the start of the expected message; for the corrupted block zstd's own wording
    // follows the prefix and is left open.
    const struct {
        const char* name;
        QByteArray input;
        uint64_t size; // compressed bytes asked for
        std::string message;
    } rows[] = {
        {"stops inside the frame", frame, uint64_t(frame.size() - 10), "Decompression of files broke."},
        {"input shorter than asked", frame, uint64_t(frame.size() + 100), "Decompression of files broke."},
        {"not zstd", QByteArray(5000, 'x'), 5000, "Error during decompression:Unknown frame descriptor"},
        {"corrupted block", corrupt, uint64_t(corrupt.size()), "Error during decompression:"},
        {"empty input", QByteArray(), 10, "Decompression of files broke."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QString input = hxtest::tempPath(QStringLiteral("in"));
        writeFile(input, r.input);
        const QString out = hxtest::tempPath(QStringLiteral("out"));
        ZstdExtractor extractor(local(input));
        // isValid does not judge the content. Even the empty and the non-zstd input pass it, and
        // their trouble shows up only in extract.
        ASSERT_TRUE(extractor.isValid());
        const std::string message = runtimeError([&] { extractor.extract(local(out), r.size); });
        EXPECT_EQ(message.substr(0, r.message.size()), r.message) << message;
        EXPECT_FALSE(QFile::exists(out));
    }

    const QString input = hxtest::tempPath(QStringLiteral("good"));
    writeFile(input, frame + frame);
    ZstdExtractor extractor(local(input));
    // An output that cannot be opened must not use up input: the same extractor still restores
    // both frames afterwards.
    EXPECT_EQ(runtimeError([&] { extractor.extract(local(hxtest::tempPath(QStringLiteral("no/such/dir/x"))), 10); }),
              "Unable to open output file");
    const QString whole = hxtest::tempPath(QStringLiteral("whole"));
    extractor.extractEverything(local(whole));
    EXPECT_EQ(readFile(whole), content + content) << "two frames, one stream";

    EXPECT_FALSE(ZstdExtractor(local(hxtest::tempPath(QStringLiteral("missing")))).isValid());
}

TEST(ZstdExtractorTest, AFailedFrameDoesNotSpoilTheNext)
{
    const QByteArray first = pseudoRandom(100000, 4), second = pseudoRandom(1000, 5);
    const QByteArray a = zstdFrame(first), b = zstdFrame(second);
    const QString input = hxtest::tempPath(QStringLiteral("in"));
    writeFile(input, a + b);
    ZstdExtractor extractor(local(input));
    // The request stops one byte before the end of the first frame, and the failed call still uses
    // up all the bytes it asked for. The byte skipped next is the last of that frame, so the third
    // call starts exactly at the second one. This works only if the decoder drops its half-read
    // state.
    EXPECT_EQ(runtimeError([&] { extractor.extract(local(hxtest::tempPath(QStringLiteral("a"))), uint64_t(a.size() - 1)); }),
              "Decompression of files broke.");
    extractor.extract(std::string(), 1);
    const QString out = hxtest::tempPath(QStringLiteral("b"));
    extractor.extract(local(out), uint64_t(b.size()));
    EXPECT_EQ(readFile(out), second);
}

TEST(ZstdCompressorTest, CallbackPerOpenedFileAndMissingOnesPassedOver)
{
    const QString a = hxtest::tempPath(QStringLiteral("a")), empty = hxtest::tempPath(QStringLiteral("empty"));
    writeFile(a, pseudoRandom(70000, 6));
    writeFile(empty, QByteArray());
    const QString out = hxtest::tempPath(QStringLiteral("out.zst"));
    std::vector<std::pair<std::string, uint64_t>> calls;
    ZstdCompressor::compressFiles(std::make_unique<ZstdFileBufferProvider>(local(out)),
                                  {local(a), local(hxtest::tempPath(QStringLiteral("missing"))), local(empty)},
                                  [&](const std::string& path, uint64_t size) { calls.emplace_back(path, size); });
    // Three paths go in and two calls come out: the missing file gets none, the empty one gets a
    // call with 0.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, local(a));
    EXPECT_EQ(calls[0].second, uint64_t(QFileInfo(out).size()));
    EXPECT_EQ(calls[1], std::make_pair(local(empty), uint64_t(0))) << "an empty file makes no frame";
}

TEST(ZstdCompressorTest, AnUnwritableOutputIsReportedAtTheEnd)
{
    const QString a = hxtest::tempPath(QStringLiteral("a"));
    writeFile(a, QByteArray(1000, 'a'));
    EXPECT_EQ(runtimeError([&] {
                  ZstdCompressor::compressFiles(
                      std::make_unique<ZstdFileBufferProvider>(local(hxtest::tempPath(QStringLiteral("no/dir/out")))),
                      {local(a)}, {});
              }),
              "ZstdFileBufferProvider::releaseBuffer: Failed to write compressed data to file");
}

// A provider that keeps what it is given, releasing from the test's thread.
class KeepingProvider : public AbstractZstdBufferProvider {
public:
    // Takes the filled buffer, gives the string back to the pool and may hand out a new one.
    // m_mutex guards the free list, so the lock is taken once at the top and passed on to the
    // calls that need it held.
    void releaseBuffer(std::string& buffer, bool acquireNew) override
    {
        Lock lock(m_mutex);
        kept += buffer;
        // The data was copied to kept before the move. A moved-from string has an unspecified
        // value, hence the clear, which leaves the caller with an empty one unless a new buffer is
        // acquired below.
        m_freeBuffers.push_back(std::move(buffer));
        buffer.clear();
        if (!failWith.empty())
            reportAsyncError(lock, failWith);
        if (acquireNew)
            buffer = acquireBufferLocked(lock);
    }
    std::string kept;
    std::string failWith;
};

TEST(ZstdBufferProviderTest, ContractTable)
{
    KeepingProvider unconfigured;
    EXPECT_EQ(runtimeError([&] { unconfigured.acquireBuffer(); }),
              "AbstractZstdBufferProvider memory configuration was not initialized");

    KeepingProvider provider;
    // The first number is the size of a buffer, the second how many there may be.
    provider.setMemoryConfig({16, 2});
    std::string first = provider.acquireBuffer();
    EXPECT_EQ(first.size(), 16u);
    // first is still out, so the configuration is fixed until it comes back; the same kind of call
    // passes after the release below.
    EXPECT_EQ(runtimeError([&] { provider.setMemoryConfig({32, 1}); }),
              "AbstractZstdBufferProvider::setMemoryConfig: cannot set another config while the compression is in "
              "progress.");
    first = "abc";
    provider.releaseBuffer(first, false);
    EXPECT_EQ(provider.kept, "abc");
    provider.setMemoryConfig({32, 1});
    EXPECT_EQ(provider.acquireBuffer().size(), 32u) << "a free buffer resized to the new size";

    KeepingProvider finishing;
    finishing.setMemoryConfig({8, 1});
    finishing.finish();
    EXPECT_TRUE(finishing.isFinished());
    EXPECT_EQ(runtimeError([&] { finishing.finish(); }), "AbstractZstdBufferProvider is already finished");
}

TEST(ZstdBufferProviderTest, AsyncErrorRaisedOnceAtTheNextAcquire)
{
    KeepingProvider provider;
    provider.setMemoryConfig({8, 2});
    std::string buffer = provider.acquireBuffer();
    provider.failWith = "upload failed";
    // With acquireNew set, the release goes straight on to an acquire, so the error comes out of
    // this same call.
    EXPECT_EQ(runtimeError([&] { provider.releaseBuffer(buffer, true); }), "upload failed");
    provider.failWith.clear();
    EXPECT_EQ(provider.acquireBuffer().size(), 8u) << "cleared once raised";
}

TEST(ZstdBufferProviderTest, ShutdownEndsTheWaitForABuffer)
{
    KeepingProvider provider;
    provider.setMemoryConfig({8, 1});
    std::string out = provider.acquireBuffer();
    // The only buffer is taken and not returned, so the next acquire could wait without end; the
    // shutdown flag has to break it off.
    setShutdownRequested();
    EXPECT_EQ(runtimeError([&] { provider.acquireBuffer(); }), "S3 sync in progress, but application is going down");
    EXPECT_EQ(runtimeError([&] { provider.finish(); }), "S3 sync in progress, but application is going down");
    // The flag would stay set for later tests. The checks above are EXPECTs, so this line is
    // reached even when one of them fails.
    clearShutdownRequestedForTest();
}

} // namespace
