#pragma once
// The AutoPkg catalog the management server offers: read from its key-value bucket, or
// downloaded over HTTPS and checked against its published SHA-256 digest. The downloaded
// catalog is cached for the whole process until the published digest changes.

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace msg {
class KeyValueReaderBase;
class MessagingControllerBase;
} // namespace msg

struct AutopkgInfo {
    QByteArray name;
    QByteArray url;
    QByteArray version;
    bool latest = false;
    QByteArray created_at;
    QByteArray publisher;
    QByteArray description;
    QByteArray revision;
    QByteArray recipe_url;
    // The package's SHA-256 digest (hex) when the catalog gives one.
    QByteArray sha256;
};

using AutopkgCatalog = QList<AutopkgInfo>;
using AutopkgCatalogPtr = std::shared_ptr<const AutopkgCatalog>;

class AutopkgReader {
public:
    // From a path on the server to the downloaded bytes; throws on failure.
    using CatalogDownloader = std::function<QByteArray(const QString& path)>;
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit AutopkgReader(CatalogDownloader downloader = {});
    virtual ~AutopkgReader();

    // (URL, version) of the first matching entry; both empty when none matches. With
    // autoUpgrade the entry marked latest matches, otherwise the one of exactly that version.
    virtual std::pair<QByteArray, QByteArray> getAutopkgUrlByName(const msg::MessagingControllerBase* controller,
                                                                  const QByteArray& name, const QByteArray& version,
                                                                  bool autoUpgrade) const;
    virtual TimePoint now() const;
    // The digest of the entry the last lookup answered with; empty when it had none.
    QByteArray lastMatchSha256() const { return lastSha256_; }

    // Never null. kv may be null (nothing can be read then).
    AutopkgCatalogPtr fetchCatalog(const msg::KeyValueReaderBase* kv) const;
    // Null when no download location is published or it is unusable.
    AutopkgCatalogPtr downloadCatalog(const msg::KeyValueReaderBase* kv) const;

    // The catalog JSON from the bucket; empty on failure.
    static QByteArray fetchData(const msg::KeyValueReaderBase* kv);
    static AutopkgCatalog parseJsonData(const QByteArray& bytes);
    static void clearCatalogCache();

    // One zstd frame with its content size in the header, at most 512 MiB; empty otherwise.
    static QByteArray decompressFrame(const QByteArray& frame);

private:
    AutopkgCatalogPtr fallbackLocked(const msg::KeyValueReaderBase* kv) const;

    CatalogDownloader downloader_;
    mutable QByteArray lastSha256_;
};
