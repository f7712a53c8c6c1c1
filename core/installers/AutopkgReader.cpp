#include "core/installers/AutopkgReader.h"

#include "core/foundation/JsonHelpers.h"
#include "core/foundation/Logger.h"
#include "core/messaging/KeyValueReaderBase.h"
#include "core/messaging/MessagingControllerBase.h"
#include "core/messaging/MessagingNames.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <zstd.h>

#include <mutex>
#include <stdexcept>

namespace {

constexpr unsigned long long kMaxCatalogSize = 536870912ULL;
constexpr auto kRetryAfterFailure = std::chrono::nanoseconds(3599999999999LL);

struct CatalogCache {
    std::mutex lock;
    QByteArray checksum;
    AutopkgCatalogPtr catalog;
    QByteArray failedChecksum;
    AutopkgReader::TimePoint failureTime{};
    AutopkgCatalogPtr fallback;
};

CatalogCache& cache()
{
    static CatalogCache instance;
    return instance;
}

msg::KeyValueResult readKey(const msg::KeyValueReaderBase* kv, const QByteArray& key)
{
    if (!kv)
        throw std::logic_error("no key-value reader");
    return kv->readKey(key);
}

} // namespace

AutopkgReader::AutopkgReader(CatalogDownloader downloader) : downloader_(std::move(downloader)) {}

AutopkgReader::~AutopkgReader() = default;

AutopkgReader::TimePoint AutopkgReader::now() const
{
    return std::chrono::steady_clock::now();
}

std::pair<QByteArray, QByteArray> AutopkgReader::getAutopkgUrlByName(const msg::MessagingControllerBase* controller,
                                                                     const QByteArray& name, const QByteArray& version,
                                                                     bool autoUpgrade) const
{
    lastSha256_.clear();
    if (!controller)
        return {};
    AutopkgCatalogPtr catalog;
    {
        const std::unique_ptr<msg::KeyValueReaderBase> kv = controller->createKeyValueReader(msg::kServerBucketName);
        catalog = fetchCatalog(kv.get());
    }
    for (const AutopkgInfo& info : *catalog) {
        if (info.name != name)
            continue;
        if (autoUpgrade ? info.latest : info.version == version) {
            lastSha256_ = info.sha256;
            return {info.url, info.version};
        }
    }
    return {};
}

AutopkgCatalogPtr AutopkgReader::fetchCatalog(const msg::KeyValueReaderBase* kv) const
{
    if (downloader_) {
        if (AutopkgCatalogPtr downloaded = downloadCatalog(kv))
            return downloaded;
    }
    return std::make_shared<const AutopkgCatalog>(parseJsonData(fetchData(kv)));
}

AutopkgCatalogPtr AutopkgReader::downloadCatalog(const msg::KeyValueReaderBase* kv) const
{
    QByteArray location;
    try {
        location = readKey(kv, msg::kServerAutopkgCatalogKey).value;
    } catch (const std::out_of_range&) {
        return nullptr;
    } catch (const std::exception& error) {
        LOG_FATAL("Could not read the autopkg catalog location: %1", QString::fromUtf8(error.what()));
        return nullptr;
    }
    const QJsonObject object = QJsonDocument::fromJson(location).object();
    const QString path = object.value(QStringLiteral("path")).toString();
    const QByteArray digest = object.value(QStringLiteral("sha256")).toString().toLatin1();
    if (path.isEmpty() || digest.isEmpty()) {
        LOG_FATAL("Invalid autopkg catalog location: %1", QString::fromUtf8(location));
        return nullptr;
    }

    CatalogCache& c = cache();
    // Held across the download: a second caller waits and then finds the result.
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.catalog && c.checksum == digest)
        return c.catalog;
    if (c.failedChecksum == digest && now() - c.failureTime <= kRetryAfterFailure)
        return fallbackLocked(kv);

    QByteArray catalogJson;
    try {
        const QByteArray bytes = downloader_(path);
        const QByteArray actual = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        if (actual == digest) {
            catalogJson = decompressFrame(bytes);
            if (catalogJson.isEmpty())
                LOG_FATAL("The downloaded autopkg catalog %1 could not be decompressed", path);
        } else {
            LOG_FATAL("The downloaded autopkg catalog %1 (%2 bytes) does not match its checksum", path,
                      qint64(bytes.size()));
        }
    } catch (const std::exception& error) {
        LOG_FATAL("Could not download the autopkg catalog %1: %2", path, QString::fromUtf8(error.what()));
    }

    if (!catalogJson.isEmpty()) {
        LOG_INFO("Downloaded the autopkg catalog %1", path);
        c.checksum = digest;
        c.catalog = std::make_shared<const AutopkgCatalog>(parseJsonData(catalogJson));
        return c.catalog;
    }
    c.failedChecksum = digest;
    c.failureTime = now();
    c.fallback.reset();
    return fallbackLocked(kv);
}

// The cache's lock is held by the caller.
AutopkgCatalogPtr AutopkgReader::fallbackLocked(const msg::KeyValueReaderBase* kv) const
{
    CatalogCache& c = cache();
    if (c.fallback)
        return c.fallback;
    const QByteArray data = fetchData(kv);
    if (data.isEmpty())
        return std::make_shared<const AutopkgCatalog>();
    LOG_INFO("Using the autopkg catalog from NATS until its download is retried");
    c.fallback = std::make_shared<const AutopkgCatalog>(parseJsonData(data));
    return c.fallback;
}

QByteArray AutopkgReader::fetchData(const msg::KeyValueReaderBase* kv)
{
    try {
        try {
            const QByteArray frame = readKey(kv, msg::kServerAutopkgCompressedDataKey).value;
            const QByteArray data = decompressFrame(frame);
            if (data.isEmpty())
                LOG_FATAL("The compressed autopkg data could not be decompressed");
            return data;
        } catch (const std::out_of_range&) {
        }
        try {
            return readKey(kv, msg::kServerAutopkgDataKey).value;
        } catch (const std::out_of_range& error) {
            LOG_FATAL("No autopkg data in the key-value bucket: %1", QString::fromUtf8(error.what()));
            return {};
        }
    } catch (const std::exception& error) {
        LOG_FATAL("An unexpected error occurred during autopkg the fetch process: %1", QString::fromUtf8(error.what()));
        return {};
    }
}

AutopkgCatalog AutopkgReader::parseJsonData(const QByteArray& bytes)
{
    AutopkgCatalog catalog;
    const QVariantMap packages = jsonParse(bytes).toMap();
    // QVariantMap iterates its members sorted by name.
    for (auto it = packages.cbegin(); it != packages.cend(); ++it) {
        const QVariantMap package = it.value().toMap();
        const QByteArray publisher = package.value(QStringLiteral("publisher")).toString().toUtf8();
        const QByteArray description = package.value(QStringLiteral("description")).toString().toUtf8();
        const QVariantList versions = package.value(QStringLiteral("versions")).toList();
        for (const QVariant& element : versions) {
            const QVariantMap v = element.toMap();
            const auto text = [&v](const char* key) { return v.value(QLatin1String(key)).toString().toUtf8(); };
            AutopkgInfo info;
            info.name = text("name");
            info.url = text("url");
            info.version = text("version");
            info.latest = v.value(QStringLiteral("latest")).toBool();
            info.created_at = text("created_at");
            info.publisher = publisher;
            info.description = description;
            info.revision = text("revision");
            info.recipe_url = text("recipe_url");
            info.sha256 = text("sha256");
            catalog.append(info);
        }
    }
    return catalog;
}

void AutopkgReader::clearCatalogCache()
{
    CatalogCache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    c.checksum.clear();
    c.catalog.reset();
    c.failedChecksum.clear();
    c.failureTime = {};
    c.fallback.reset();
}

QByteArray AutopkgReader::decompressFrame(const QByteArray& frame)
{
    if (frame.isEmpty())
        return {};
    const unsigned long long size = ZSTD_getFrameContentSize(frame.constData(), size_t(frame.size()));
    if (size == ZSTD_CONTENTSIZE_UNKNOWN || size == ZSTD_CONTENTSIZE_ERROR || size > kMaxCatalogSize)
        return {};
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    const size_t written = ZSTD_decompress(out.data(), size_t(size), frame.constData(), size_t(frame.size()));
    if (ZSTD_isError(written) || written != size)
        return {};
    return out;
}
