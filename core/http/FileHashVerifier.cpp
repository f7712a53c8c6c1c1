/*
 * Accepts a local file only if its MD5 appears in a list of hashes fetched for one application and
 * platform. verifyFileHash() hashes the file, requests the list through m_fetch, then compares the
 * two. Both helpers report failure as an empty result, which it turns into false.
 */
#include "core/http/FileHashVerifier.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/http/DjangoService.h"

#include <QCryptographicHash>
#include <QFile>
#include <QVariantList>
#include <QVariantMap>

// An empty fetchOperation falls back to fetch(), the blocking DjangoService request.
FileHashVerifier::FileHashVerifier(QString application, FetchOperation fetchOperation)
    : m_fetch(fetchOperation ? std::move(fetchOperation) : FetchOperation(&FileHashVerifier::fetch))
    , m_application(std::move(application))
    , m_platform(QStringLiteral("OSX"))
{
}

FileHashVerifier::~FileHashVerifier() = default;

NetworkReply FileHashVerifier::fetch(const QString& platform, const QString& application)
{
    return HX::HXSingleton<HX::DjangoService>::instance()->blockingGetPackageHashes(platform, application);
}

bool FileHashVerifier::verifyFileHash(const QString& path)
{
    // Hashing comes first, so an unreadable file costs no request.
    const QString md5 = calculateMd5(path);
    if (md5.isEmpty()) {
        LOG_FATAL("Failed to calculate MD5 for file %1. Aborting verification.", path);
        return false;
    }
    const QStringList trusted = getTrustedMD5FromUrl();
    if (trusted.isEmpty()) {
        LOG_FATAL("Failed to retrieve trusted MD5 hash for file verification. Aborting verification.");
        return false;
    }
    // The match is exact and case-sensitive; toHex() yields lower case, so an entry must be 32
    // lower-case hex digits.
    if (trusted.contains(md5))
        return true;
    LOG_FATAL("MD5 %1 of file %2 is not among the %3 trusted hashes for %4/%5", md5, path,
              trusted.size(), m_application, m_platform);
    return false;
}

QString FileHashVerifier::calculateMd5(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_FATAL("Failed to open file %1 for MD5 calculation: %2", path, file.errorString());
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Reads to the end of the device. A zero-length file still gives a full digest, so an empty
    // string only means failure.
    if (!hash.addData(&file)) {
        LOG_FATAL("Failed to read file %1 for MD5 calculation", path);
        return QString();
    }
    const QString md5 = QString::fromLatin1(hash.result().toHex());
    LOG_DEBUG("Calculated MD5 for file %1: %2", path, md5);
    return md5;
}

QStringList FileHashVerifier::getTrustedMD5FromUrl()
{
    const NetworkReply reply = m_fetch(m_platform, m_application);
    if (!reply.errorString.isEmpty()) {
        LOG_FATAL("Failed to fetch hashes from trusted url: %1", reply.errorMessage());
        return {};
    }
    const QVariant hashes = reply.json.toMap().value(QStringLiteral("hashes"));
    // A missing key gives an invalid QVariant and ends here too, as an empty list.
    if (hashes.typeId() != QMetaType::QVariantList && hashes.typeId() != QMetaType::QStringList)
        return {};
    QStringList out;
    for (const QVariant& h : hashes.toList())
        out.append(h.toString());
    return out;
}
