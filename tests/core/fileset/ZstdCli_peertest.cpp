// Our zstd fileset streams against the zstd command: it restores what we write, and we unpack
// the frames it makes.
#include "core/fileset/ZstdCompressor.h"
#include "core/fileset/ZstdFileBufferProvider.h"
#include "core/fileset/ZstdFilesetExtractor.h"

#include "support/RunProgram.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace {

// The streams take byte paths, so the name is encoded the way QFile does it for the file system;
// both sides then open the same file.
std::string local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The seed fixes the bytes: the quint32 arithmetic wraps modulo 2^32 and each value comes from the
// top byte. Two bytes in three keep only their low four bits, so zstd has something to gain
// without the data becoming trivial.
QByteArray pseudoRandom(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = char((seed >> 24) & (i % 3 == 0 ? 0xFF : 0x0F)); // partly compressible
    }
    return bytes;
}

// WriteOnly truncates, so a name may be used again for new content. The QFile closes on return,
// which flushes the bytes before another process opens the path.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = hxtest::tempPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// The marker keeps a missing file from comparing equal to an expected empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

const QString kZstd = QStringLiteral("/usr/bin/zstd");

TEST(ZstdCliPeer, ZstdRestoresOurFrames)
{
    const QByteArray a = pseudoRandom(3 * 1024 * 1024 + 17, 1), b = pseudoRandom(1000, 2), c = QByteArray(200000, 'c');
    const QString out = hxtest::tempPath(QStringLiteral("ours.zst"));
    std::vector<uint64_t> sizes;
    ZstdCompressor::compressFiles(std::make_unique<ZstdFileBufferProvider>(local(out)),
                                  {local(writeFile("a", a)), local(writeFile("b", b)), local(writeFile("c", c))},
                                  [&](const std::string&, uint64_t size) { sizes.push_back(size); });
    // The loop below indexes sizes[0] to sizes[2], so a wrong count has to end the test here.
    ASSERT_EQ(sizes.size(), 3u);

    QByteArray restored, err;
    ASSERT_EQ(hxtest::runProgram(kZstd, {QStringLiteral("-d"), QStringLiteral("-c"), out}, &restored, &err), 0) << err.constData();
    EXPECT_EQ(restored, a + b + c) << "the frames concatenate to the inputs";

    // Each frame on its own, cut at the sizes the callback gave, is a whole stream for zstd,
    // and names its content size.
    const QByteArray bytes = readFile(out);
    qsizetype at = 0;
    const QByteArray inputs[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QString frame = writeFile(QStringLiteral("frame%1.zst").arg(i), bytes.mid(at, qsizetype(sizes[i])));
        at += qsizetype(sizes[i]);
        QByteArray one, list;
        ASSERT_EQ(hxtest::runProgram(kZstd, {QStringLiteral("-d"), QStringLiteral("-c"), frame}, &one), 0);
        EXPECT_EQ(one, inputs[i]);
        ASSERT_EQ(hxtest::runProgram(kZstd, {QStringLiteral("-lv"), frame}, &list), 0);
        // The verbose listing gives the exact byte count next to the rounded one, so the frame of
        // b has to show 1000 B.
        EXPECT_TRUE(list.contains(QByteArray::number(inputs[i].size()) + " B")) << list.constData();
    }
    // Nothing may follow the last frame: the three reported sizes add up to the file's length.
    EXPECT_EQ(at, bytes.size());
}

TEST(ZstdCliPeer, WeUnpackFramesZstdMade)
{
    const QByteArray data = pseudoRandom(2 * 1024 * 1024, 3), resource = pseudoRandom(4096, 4);
    const QByteArray other = pseudoRandom(500000, 5);
    QByteArray frames;
    std::vector<uint64_t> sizes;
    for (const QByteArray& content : {data, resource, other}) {
        const QString plain = writeFile(QStringLiteral("plain"), content);
        const QString packed = hxtest::tempPath(QStringLiteral("plain.zst"));
        // zstd does not silently overwrite an existing output, and all three rounds pack to the
        // same name.
        QFile::remove(packed);
        ASSERT_EQ(hxtest::runProgram(kZstd, {QStringLiteral("-q"), QStringLiteral("-19"), plain, QStringLiteral("-o"), packed}), 0);
        const QByteArray frame = readFile(packed);
        sizes.push_back(uint64_t(frame.size()));
        frames += frame;
    }
    const QString input = writeFile(QStringLiteral("data-3"), frames);
    // The index gives the frames in file order: sizes[0] and sizes[1] are the data and resource
    // forks of file 1, sizes[2] the data of file 2. Swapping two of them would cut the input in
    // the middle of a frame.
    gpb_https_filesets::DataIndexEntry index;
    auto* first = index.add_entries();
    first->set_file_id(1);
    first->set_compressed_data_size(sizes[0]);
    first->set_compressed_resource_size(sizes[1]);
    auto* second = index.add_entries();
    second->set_file_id(2);
    second->set_compressed_data_size(sizes[2]);

    ZstdFilesetExtractor extractor(local(input), index);
    extractor.extractAll([](const gpb_https_filesets::FileIndexEntry& e) {
        return local(hxtest::tempPath(QStringLiteral("file%1").arg(e.file_id())));
    });
    EXPECT_EQ(readFile(hxtest::tempPath(QStringLiteral("file1"))), data);
    EXPECT_EQ(readFile(hxtest::tempPath(QStringLiteral(".file1.rsrc"))), resource) << "the Linux sidecar";
    EXPECT_EQ(readFile(hxtest::tempPath(QStringLiteral("file2"))), other);

    // A whole compressed file of several frames, as the compressed container is.
    ZstdExtractor whole(local(input));
    const QString all = hxtest::tempPath(QStringLiteral("all"));
    whole.extractEverything(local(all));
    EXPECT_EQ(readFile(all), data + resource + other);
}

TEST(ZstdCliPeer, AStreamWithoutContentSizeIsRead)
{
    // zstd writing to a pipe does not know the size in advance.
    const QByteArray content = pseudoRandom(1000000, 6);
    QByteArray packed;
    ASSERT_EQ(hxtest::runProgram(kZstd, {QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("-")}, &packed,
                                 nullptr, 60000, content),
              0);
    const QString input = writeFile(QStringLiteral("piped.zst"), packed);
    ZstdExtractor extractor(local(input));
    const QString out = hxtest::tempPath(QStringLiteral("out"));
    // The limit counts restored bytes and is inclusive: 1000000 passes here, 999999 throws below.
    extractor.extractEverything(local(out), uint64_t(content.size()));
    EXPECT_EQ(readFile(out), content);
    // The first extractor has read its input to the end, so the bounded run needs a fresh one.
    ZstdExtractor bounded(local(input));
    EXPECT_THROW(bounded.extractEverything(local(out), uint64_t(content.size() - 1)), std::runtime_error)
        << "a stream that does not say its size is still bounded";
    // The first run left a good file at this path; the refused run removes it and does not bring
    // the old content back.
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
