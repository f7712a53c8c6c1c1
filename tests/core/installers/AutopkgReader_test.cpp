// The AutoPkg catalog: parsed from a fixture, found in the key-value bucket (plain or as one
// zstd frame), or downloaded and checked against its published digest; the process-wide cache
// of the download, the retry after an hour, and damaged catalogs refused.
#include "core/installers/AutopkgReader.h"

#include "core/messaging/KeyValueReaderBase.h"
#include "core/messaging/MessagingNames.h"
#include "support/LogFile.h"
#include "support/RecordingMessagingController.h"
#include "support/TestRoot.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>
#include <zstd.h>

#include <memory>
#include <set>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

// A failed open does not end the test at this point, but it returns no bytes, so the tests that
// use the catalog fail as well.
QByteArray fixtureJson()
{
    QFile file(hxtest::testDataPath(QStringLiteral("core/installers/testdata/autopkg_catalog.json")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Compresses in a single call, which records the content size in the frame header. The reader
// depends on that size, as the counterpart below shows.
QByteArray compress(const QByteArray& bytes)
{
    // ZSTD_compressBound gives the worst-case length, so the call cannot run out of room. The
    // array is then cut down to the n bytes really written.
    QByteArray out(qsizetype(ZSTD_compressBound(size_t(bytes.size()))), Qt::Uninitialized);
    const size_t n = ZSTD_compress(out.data(), size_t(out.size()), bytes.constData(), size_t(bytes.size()), 3);
    EXPECT_FALSE(ZSTD_isError(n));
    out.resize(qsizetype(n));
    return out;
}

// A frame whose header carries no content size, as a streaming compressor writes it.
QByteArray compressWithoutSize(const QByteArray& bytes)
{
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    // Switching the flag off is what makes this frame differ: the data is complete and valid, but
    // its header does not say how long the result will be.
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 0);
    QByteArray out(qsizetype(ZSTD_compressBound(size_t(bytes.size())) + 64), Qt::Uninitialized);
    ZSTD_inBuffer in{bytes.constData(), size_t(bytes.size()), 0};
    ZSTD_outBuffer o{out.data(), size_t(out.size()), 0};
    // With ZSTD_e_end a return value of 0 means that the frame is finished and flushed. Anything
    // else would mean that output was left over and the frame is cut short.
    const size_t left = ZSTD_compressStream2(cctx, &o, &in, ZSTD_e_end);
    EXPECT_EQ(left, 0u);
    ZSTD_freeCCtx(cctx);
    out.resize(qsizetype(o.pos));
    return out;
}

// The hex digits are lower case, which matters because the reader refuses the same digest in
// capitals.
QByteArray sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The bucket: keys not in `values` are missing; keys in `broken` fail otherwise.
struct Bucket {
    QMap<QByteArray, QByteArray> values;
    std::set<QByteArray> broken;
    int reads = 0;
};

class BucketReader : public msg::KeyValueReaderBase {
public:
    // Holds a reference and not a copy, so a test can change the bucket between two reads with the
    // same reader. The bucket has to outlive it.
    explicit BucketReader(Bucket& bucket) : bucket_(bucket) {}
    msg::KeyValueResult readKey(const QByteArray& key) const override
    {
        ++bucket_.reads;
        // The two failures use different types on purpose of the test: out_of_range stands for a
        // missing key and logic_error for a bucket that cannot be read. A broken key fails even if
        // it also has a value. Note that out_of_range derives from logic_error, so code that tells
        // them apart by catching has to catch out_of_range first.
        if (bucket_.broken.count(key))
            throw std::logic_error("bucket unavailable");
        if (!bucket_.values.contains(key))
            throw std::out_of_range("key not found: " + key.toStdString());
        return {bucket_.values.value(key), {}};
    }
    void watchKey(const QByteArray&, std::function<void(const QByteArray&, const QByteArray&)>) override {}

private:
    Bucket& bucket_;
};

// A messaging controller whose key-value readers all look into one bucket, which the tests fill
// directly.
class BucketController : public hxtest::RecordingMessagingController {
public:
    Bucket bucket;
    // Mutable because the reader is created in a const method, which still has to note the name it
    // was asked for.
    mutable QString askedBucket;
    std::unique_ptr<msg::KeyValueReaderBase> createKeyValueReader(const QString& name) const override
    {
        askedBucket = name;
        // The cast is needed as the method is const while the reader wants a changeable bucket.
        // Each reader refers to this controller's bucket and must not outlive the controller.
        return std::make_unique<BucketReader>(const_cast<Bucket&>(bucket));
    }
};

// A reader whose time stands still until a test moves clock, so the wait of an hour can be checked
// without waiting. The clock is public and can be advanced between two lookups.
class ClockedReader : public AutopkgReader {
public:
    using AutopkgReader::AutopkgReader;
    mutable TimePoint clock{std::chrono::hours(1000)};
    TimePoint now() const override { return clock; }
};

// The downloaded catalog is cached for the whole process. It is cleared before and after each
// test, so that no test starts with another's catalog or leaves its own behind.
class AutopkgReaderTest : public ::testing::Test {
protected:
    void SetUp() override { AutopkgReader::clearCatalogCache(); }
    void TearDown() override { AutopkgReader::clearCatalogCache(); }

    // The downloader serves `served` and counts its calls; `fail` makes it throw.
    AutopkgReader::CatalogDownloader downloader()
    {
        // The lambda captures the fixture and reads served and fail when it is called, not when it
        // is made. A reader built earlier therefore sees a later publish.
        return [this](const QString& path) {
            // Counted before the possible throw, so failed attempts count as downloads too. The
            // retry test depends on that.
            ++downloads;
            lastPath = path;
            if (fail)
                throw std::runtime_error("connection refused");
            return served;
        };
    }

    // Puts the file in place for the downloader and its location into the bucket. The digest is a
    // separate argument so that a test can publish one that does not fit the file.
    void publish(const QByteArray& file, const QByteArray& digest)
    {
        served = file;
        bus.bucket.values[msg::kServerAutopkgCatalogKey] =
            "{\"path\":\"media/autopkg/catalog.json.zst\",\"sha256\":\"" + digest + "\"}";
    }

    BucketController bus;
    QByteArray served;
    bool fail = false;
    int downloads = 0;
    QString lastPath;
};

TEST_F(AutopkgReaderTest, ParsesPackagesInMemberNameOrderWithTheirVersions)
{
    const AutopkgCatalog catalog = AutopkgReader::parseJsonData(fixtureJson());
    // The result is flat, with one entry for each version. Taking the members in name order, alpha
    // gives 1, firefox 1, noversions 0 and zoom 2, which makes 4. The first entry comes from alpha
    // even though its file is a Zoom package.
    ASSERT_EQ(catalog.size(), 4);
    // alpha, firefox, noversions (nothing), zoom
    EXPECT_EQ(catalog[0].url, "https://mirror.example.test/Zoom-6.0.2.pkg");
    EXPECT_EQ(catalog[0].publisher, "Alpha Soft");
    EXPECT_FALSE(catalog[0].latest);
    EXPECT_EQ(catalog[1].name, "Firefox");
    EXPECT_TRUE(catalog[1].description.isEmpty());
    EXPECT_EQ(catalog[2].version, "6.1.0");
    EXPECT_TRUE(catalog[2].latest);
    EXPECT_EQ(catalog[2].created_at, "2026-11-02T10:00:00Z");
    EXPECT_EQ(catalog[2].recipe_url, "https://recipes.example.test/zoom");
    EXPECT_EQ(catalog[2].revision, "7");
    EXPECT_EQ(catalog[2].description, "Meetings");
    EXPECT_EQ(catalog[3].version, "6.0.2");
}

// Empty text, text that is not JSON, a list, an object cut short and a bare string all give an
// empty catalog rather than an exception.
TEST_F(AutopkgReaderTest, DamagedCatalogTextGivesNoEntries)
{
    for (const QByteArray& text : {QByteArray(), QByteArray("not json"), QByteArray("[1,2]"),
                                  QByteArray("{\"zoom\":{\"versions\":"), QByteArray("\"zoom\"")}) {
        EXPECT_TRUE(AutopkgReader::parseJsonData(text).isEmpty()) << text.constData();
    }
}

TEST_F(AutopkgReaderTest, LookupMatchesLatestOrExactVersionFirstInNameOrder)
{
    bus.bucket.values[msg::kServerAutopkgDataKey] = fixtureJson();
    AutopkgReader reader;
    // Names and versions must match exactly and with regard to case: "6.0" does not find 6.0.2,
    // and "zoom" does not find "Zoom". With autoUpgrade the version asked for is ignored and the
    // entry marked latest is taken, so "anything" still gives Firefox 133.0. If nothing matches,
    // both parts of the answer are empty.
    struct Case {
        QByteArray name, version;
        bool autoUpgrade;
        QByteArray url, gotVersion;
    } cases[] = {
        {"Zoom", "latest", true, "https://cdn.example.test/zoom/Zoom-6.1.pkg?sig=abc", "6.1.0"},
        // the first match in member-name order: "alpha" before "zoom"
        {"Zoom", "6.0.2", false, "https://mirror.example.test/Zoom-6.0.2.pkg", "6.0.2"},
        {"Zoom", "6.0", false, "", ""},
        {"zoom", "6.1.0", false, "", ""},
        {"Firefox", "anything", true, "https://cdn.example.test/Firefox-133.pkg", "133.0"},
        {"Missing", "1.0", false, "", ""},
    };
    for (const Case& c : cases) {
        const auto answer = reader.getAutopkgUrlByName(&bus, c.name, c.version, c.autoUpgrade);
        EXPECT_EQ(answer.first, c.url) << c.name.constData() << " " << c.version.constData();
        EXPECT_EQ(answer.second, c.gotVersion) << c.name.constData() << " " << c.version.constData();
    }
    EXPECT_EQ(bus.askedBucket, msg::kServerBucketName);
    // A null controller is accepted and gives the same empty pair as a name that is not found.
    EXPECT_EQ(reader.getAutopkgUrlByName(nullptr, "Zoom", "6.1.0", false), std::make_pair(QByteArray(), QByteArray()));
}

TEST_F(AutopkgReaderTest, BucketDataPrefersTheCompressedKey)
{
    hxtest::LogFile log;
    // The plain key holds the fixture with four entries and the compressed key just one, so the
    // size of the parsed catalog tells which key was read.
    bus.bucket.values[msg::kServerAutopkgDataKey] = fixtureJson();
    bus.bucket.values[msg::kServerAutopkgCompressedDataKey] =
        compress(R"({"p":{"versions":[{"name":"Only","url":"u","version":"1"}]}})");
    BucketReader kv(bus.bucket);
    AutopkgCatalog catalog = AutopkgReader::parseJsonData(AutopkgReader::fetchData(&kv));
    ASSERT_EQ(catalog.size(), 1);
    EXPECT_EQ(catalog[0].name, "Only");

    // A frame without a content size is refused, and the plain key is not consulted then.
    bus.bucket.values[msg::kServerAutopkgCompressedDataKey] = compressWithoutSize(fixtureJson());
    EXPECT_TRUE(AutopkgReader::fetchData(&kv).isEmpty());
    // Counted here, before the two other damaged frames below are tried.
    EXPECT_EQ(log.containing(QStringLiteral("The compressed autopkg data could not be decompressed")).size(), 1);

    // The plain key still holds a good catalog during these checks. The empty results show that
    // damaged compressed data ends the fetch instead of falling back to it.
    bus.bucket.values[msg::kServerAutopkgCompressedDataKey] = "garbage, not zstd";
    EXPECT_TRUE(AutopkgReader::fetchData(&kv).isEmpty());
    // A frame cut short
    bus.bucket.values[msg::kServerAutopkgCompressedDataKey] = compress(fixtureJson()).left(20);
    EXPECT_TRUE(AutopkgReader::fetchData(&kv).isEmpty());
}

TEST_F(AutopkgReaderTest, BucketFailuresGiveEmptyDataAndAreLogged)
{
    hxtest::LogFile log;
    BucketReader kv(bus.bucket);
    // With both keys missing the result is empty and the log says so; no exception reaches the
    // caller.
    EXPECT_TRUE(AutopkgReader::fetchData(&kv).isEmpty());
    EXPECT_FALSE(log.containing(QStringLiteral("key not found")).isEmpty());

    // A broken compressed key is not treated like a missing one. A missing key leads on to the
    // plain data, but here the fetch gives up with an empty result although the plain key holds a
    // good catalog.
    bus.bucket.broken.insert(msg::kServerAutopkgCompressedDataKey);
    bus.bucket.values[msg::kServerAutopkgDataKey] = fixtureJson();
    EXPECT_TRUE(AutopkgReader::fetchData(&kv).isEmpty());
    EXPECT_EQ(log.containing(QStringLiteral("An unexpected error occurred during autopkg the fetch process: "
                                            "bucket unavailable")).size(), 1);
    EXPECT_TRUE(AutopkgReader::fetchData(nullptr).isEmpty());
}

TEST_F(AutopkgReaderTest, DownloadedCatalogIsCheckedAndCachedUntilTheDigestChanges)
{
    hxtest::LogFile log;
    const QByteArray file = compress(R"({"p":{"versions":[{"name":"Dl","url":"https://x/Dl.pkg","version":"2","latest":true}]}})");
    publish(file, sha256Hex(file));
    // The bucket holds Zoom while the download holds only Dl, so each lookup reveals which catalog
    // was used.
    bus.bucket.values[msg::kServerAutopkgDataKey] = fixtureJson();
    AutopkgReader reader(downloader());

    EXPECT_EQ(reader.getAutopkgUrlByName(&bus, "Dl", "", true).first, "https://x/Dl.pkg");
    EXPECT_EQ(reader.getAutopkgUrlByName(&bus, "Dl", "2", false).second, "2");
    // This is a second reader with a downloader of its own, yet it causes no further download
    // because the cache is shared. Zoom is not found since a good download replaces the bucket
    // data and is not merged with it.
    EXPECT_EQ(AutopkgReader(downloader()).getAutopkgUrlByName(&bus, "Zoom", "", true).first, QByteArray());
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(lastPath, "media/autopkg/catalog.json.zst");
    EXPECT_EQ(log.containing(QStringLiteral("Downloaded the autopkg catalog media/autopkg/catalog.json.zst")).size(), 1);

    const QByteArray newer = compress(R"({"p":{"versions":[{"name":"Dl","url":"https://x/Dl3.pkg","version":"3","latest":true}]}})");
    // The path stays the same and only the digest changes, which is enough to make the cached
    // catalog outdated at the next lookup.
    publish(newer, sha256Hex(newer));
    EXPECT_EQ(reader.getAutopkgUrlByName(&bus, "Dl", "", true).first, "https://x/Dl3.pkg");
    EXPECT_EQ(downloads, 2);
}

TEST_F(AutopkgReaderTest, RefusedDownloadsFallBackToTheBucketAndRetryAfterAnHour)
{
    hxtest::LogFile log;
    const QByteArray file = compress(R"({"p":{"versions":[{"name":"Dl","url":"https://x/Dl.pkg","version":"2"}]}})");
    bus.bucket.values[msg::kServerAutopkgDataKey] = fixtureJson();
    // Each row fails at a different step. The capitals row has the right bytes but a digest in the
    // wrong case. The wrong bytes row is one byte longer than the digested file, hence size() + 1
    // in its message. The "not zstd" row passes the checksum, because its digest is that of
    // "plain", and fails only at decompression. In the last row the download itself throws.
    struct Case {
        const char* what;
        QByteArray served, digest;
        bool fail;
        QString logged;
    } cases[] = {
        {"digest in capitals", file, sha256Hex(file).toUpper(), false,
         QStringLiteral("does not match its checksum")},
        {"wrong bytes", file + "x", sha256Hex(file), false,
         QStringLiteral("The downloaded autopkg catalog media/autopkg/catalog.json.zst (%1 bytes) does not match its checksum")
             .arg(file.size() + 1)},
        {"not zstd", QByteArray("plain"), sha256Hex("plain"), false, QStringLiteral("could not be decompressed")},
        {"download throws", file, sha256Hex(file), true,
         QStringLiteral("Could not download the autopkg catalog media/autopkg/catalog.json.zst: connection refused")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cache outlives a reader, so each case starts with an empty one. The counter is reset
        // as well, since the counts below are per case.
        AutopkgReader::clearCatalogCache();
        downloads = 0;
        publish(c.served, c.digest);
        fail = c.fail;
        ClockedReader reader(downloader());
        // While the download is refused the bucket answers, so Zoom is found as 6.1.0. Dl exists
        // only in the refused file and stays unknown, which shows that nothing from that file is
        // used.
        EXPECT_EQ(reader.getAutopkgUrlByName(&bus, "Zoom", "", true).second, "6.1.0");
        EXPECT_EQ(reader.getAutopkgUrlByName(&bus, "Dl", "2", false).first, QByteArray());
        EXPECT_FALSE(log.containing(c.logged).isEmpty());
        // The failure happened at the reader's starting time. After 59 minutes the bucket still
        // answers and the count stays 1; two more minutes make 61, past the hour, and the next
        // lookup tries the download again.
        reader.clock += 59min;
        EXPECT_EQ(reader.getAutopkgUrlByName(&bus, "Zoom", "", true).second, "6.1.0");
        EXPECT_EQ(downloads, 1);
        reader.clock += 2min;
        // The answer is ignored because only the renewed attempt matters; it fails again, as the
        // file and digest are unchanged.
        reader.getAutopkgUrlByName(&bus, "Zoom", "", true);
        EXPECT_EQ(downloads, 2);
    }
    EXPECT_FALSE(log.containing(QStringLiteral("Using the autopkg catalog from NATS until its download is retried")).isEmpty());

    // A new digest is downloaded at once, whatever failed before.
    fail = false;
    // The cache is deliberately not cleared before this lookup, so the failures of the last case
    // precede it.
    const QByteArray other = compress(R"({"p":{"versions":[{"name":"Dl","url":"https://x/Dl4.pkg","version":"4"}]}})");
    publish(other, sha256Hex(other));
    ClockedReader reader(downloader());
    EXPECT_EQ(reader.getAutopkgUrlByName(&bus, "Dl", "4", false).first, "https://x/Dl4.pkg");
}

TEST_F(AutopkgReaderTest, UnusableLocationsReadTheBucketEachTime)
{
    hxtest::LogFile log;
    bus.bucket.values[msg::kServerAutopkgDataKey] = fixtureJson();
    // The first location lacks the digest, the second the path, and the third is no JSON at all. A
    // download needs both parts, so each of them leads to the bucket, with the offending text in
    // the log.
    for (const QByteArray& location : {QByteArray("{\"path\":\"x\"}"), QByteArray("{\"sha256\":\"ab\"}"),
                                      QByteArray("not json")}) {
        bus.bucket.values[msg::kServerAutopkgCatalogKey] = location;
        AutopkgReader reader(downloader());
        EXPECT_EQ(reader.getAutopkgUrlByName(&bus, "Zoom", "", true).second, "6.1.0");
        EXPECT_EQ(log.containing(QStringLiteral("Invalid autopkg catalog location: ") + QString::fromUtf8(location)).size(), 1);
    }
    bus.bucket.broken.insert(msg::kServerAutopkgCatalogKey);
    // If the location itself cannot be read, the lookup still goes on to the catalog in the
    // bucket. That differs from a broken catalog key, which leaves the data empty.
    EXPECT_EQ(AutopkgReader(downloader()).getAutopkgUrlByName(&bus, "Zoom", "", true).second, "6.1.0");
    EXPECT_EQ(log.containing(QStringLiteral("Could not read the autopkg catalog location: bucket unavailable")).size(), 1);
    // Covers all four lookups above: without a usable path and digest the downloader is not
    // called.
    EXPECT_EQ(downloads, 0);

    // Without a location nothing is cached: a changed bucket is seen at once.
    bus.bucket.broken.clear();
    bus.bucket.values.remove(msg::kServerAutopkgCatalogKey);
    AutopkgReader reader(downloader());
    EXPECT_EQ(reader.getAutopkgUrlByName(&bus, "Zoom", "", true).second, "6.1.0");
    // The same reader is used again, so the change from 6.1.0 to 7 shows that it kept nothing from
    // the first lookup.
    bus.bucket.values[msg::kServerAutopkgDataKey] = R"({"z":{"versions":[{"name":"Zoom","version":"7","latest":true}]}})";
    EXPECT_EQ(reader.getAutopkgUrlByName(&bus, "Zoom", "", true).second, "7");
}

} // namespace
