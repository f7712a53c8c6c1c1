// Revocation lists, certificate bundles, PKCS#12 files and CMS envelopes arrive from servers and
// profiles: any bytes must be read without harm, and no reader may leave an error behind in
// the crypto library's queue for the TLS layer to trip over.
#include "FuzzSupport.h"

#include "core/transport/CertAndPKey.h"
#include "core/transport/CertificateFunctions.h"
#include "core/transport/CertificateRevocationList.h"

#include <QByteArray>
#include <QSslCertificate>

#include <openssl/err.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const CertificateRevocationList list(bytes);
    if (list.isValid() != list.revokedSerialNumbers().has_value() || list.data() != bytes)
        std::abort();
    (void)list.nextUpdate();
    (void)list.isExpired();
    (void)list.checkSignature(QSslCertificate());

    bool wasCms = false;
    const QByteArray unwrapped = HX::removeCMSIfSigned(bytes, &wasCms);
    if (!wasCms && unwrapped != bytes)
        std::abort();

    const CertAndPKey bundle = CertAndPKey::fromData(bytes);
    (void)bundle.crlUrl();
    (void)bundle.getNextOnlineCA();
    (void)CertAndPKey::isParsable(bytes);

    bool wrongPassword = false;
    (void)CertAndPKey::loadPKCS12(bytes, QStringLiteral("password"), &wrongPassword);

    if (ERR_peek_error() != 0)
        std::abort();
    return 0;
}
