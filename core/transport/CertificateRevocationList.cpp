/*
 * Parses a revocation list once, in the constructor, and answers questions about it from the
 * parsed form. Revoked serials are kept twice: as 64-bit numbers where they fit, and in full as
 * text, which is what isRevoked() searches. Signature, expiry and listing are separate checks, and
 * none of them calls another for the caller: isRevoked() looks at neither the signature nor the
 * date.
 */
#include "core/transport/CertificateRevocationList.h"

#include "core/foundation/ProcessFlags.h"

#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

using namespace HX::ossl;

namespace {

// Gives list entries and certificates the same spelling, so that serials can be compared as bytes.
// BN_bn2hex writes whole bytes: serial 10 becomes "0A".
QByteArray serialText(const ASN1_INTEGER* serial)
{
    if (!serial)
        return QByteArray();
    std::unique_ptr<BIGNUM, Releaser<&BN_free>> number(ASN1_INTEGER_to_BN(serial, nullptr));
    if (!number)
        return QByteArray();
    char* hex = BN_bn2hex(number.get());
    if (!hex)
        return QByteArray();
    QByteArray text(hex);
    OPENSSL_free(hex);
    return text;
}

} // namespace

CertificateRevocationList::CertificateRevocationList(const QByteArray& bytes)
    : m_data(bytes)
{
    ErrorQueueGuard clearErrors;
    if (bytes.isEmpty())
        return;
    {
        BioPtr in = getBIO(bytes);
        m_crl.reset(PEM_read_bio_X509_CRL(in.get(), nullptr, nullptr, nullptr));
    }
    if (!m_crl) {
        // Distribution points serve DER lists.
        const unsigned char* cursor = reinterpret_cast<const unsigned char*>(bytes.constData());
        // The decoder moves the pointer it is given, so it gets a local cursor and not the
        // buffer's own pointer.
        m_crl.reset(d2i_X509_CRL(nullptr, &cursor, static_cast<long>(bytes.size())));
    }
    if (!m_crl)
        return;
    std::set<qint64> serials;
    STACK_OF(X509_REVOKED)* revoked = X509_CRL_get_REVOKED(m_crl.get());
    // A list that revokes nothing may have no stack at all, hence the null test in the condition.
    for (int i = 0; revoked && i < sk_X509_REVOKED_num(revoked); ++i) {
        const ASN1_INTEGER* serial = X509_REVOKED_get0_serialNumber(sk_X509_REVOKED_value(revoked, i));
        int64_t value = 0;
        // A serial too long for 64 bits fails here and is kept only as text below.
        if (ASN1_INTEGER_get_int64(&value, serial) == 1)
            serials.insert(value);
        const QByteArray text = serialText(serial);
        if (!text.isEmpty())
            m_revokedSerialTexts.insert(text);
    }
    // Assigned only once a list has parsed; an empty set therefore means "nothing revoked that
    // fits", while no value means "no list".
    m_revokedSerialNumbers = std::move(serials);
}

QDateTime CertificateRevocationList::nextUpdate() const
{
    if (!m_crl)
        return QDateTime();
    ErrorQueueGuard clearErrors;
    const ASN1_TIME* next = X509_CRL_get0_nextUpdate(m_crl.get());
    if (!next)
        return QDateTime();
    std::unique_ptr<ASN1_TIME, Releaser<&ASN1_TIME_free>> epoch(ASN1_TIME_set(nullptr, 0));
    int days = 0;
    int seconds = 0;
    // ASN1_TIME_diff takes a null time as the current time, so both ends must be known to exist
    // first. A next update 2 days and 3600 seconds after the epoch gives 1970-01-03 01:00 UTC.
    if (!epoch || ASN1_TIME_diff(&days, &seconds, epoch.get(), next) != 1)
        return QDateTime();
    const QDateTime start(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
    return start.addDays(days).addSecs(seconds).toLocalTime();
}

bool CertificateRevocationList::isExpired() const
{
    const QDateTime next = nextUpdate();
    if (!next.isValid())
        return true;
    // Both sides count milliseconds since the epoch, so the local time zone of nextUpdate() has no
    // influence.
    return next.toMSecsSinceEpoch() < currentTimeMs();
}

bool CertificateRevocationList::checkSignature(const QSslCertificate& caCertificate) const
{
    if (!m_crl || caCertificate.isNull())
        return false;
    ErrorQueueGuard clearErrors;
    X509Ptr ca = getX509(caCertificate);
    EVP_PKEY* key = ca ? X509_get0_pubkey(ca.get()) : nullptr;
    // X509_CRL_verify may also return a negative value on error, so only exactly 1 counts as
    // verified. The key is borrowed from ca, which must outlive this call.
    return key && X509_CRL_verify(m_crl.get(), key) == 1;
}

bool CertificateRevocationList::isRevoked(const QSslCertificate& certificate) const
{
    if (!m_crl || certificate.isNull())
        return false;
    ErrorQueueGuard clearErrors;
    X509Ptr x509 = getX509(certificate);
    if (!x509)
        return false;
    // Serial numbers are unique only within one issuer; without this comparison an unrelated
    // certificate with the same serial would count as revoked.
    if (X509_NAME_cmp(X509_CRL_get_issuer(m_crl.get()), X509_get_issuer_name(x509.get())) != 0)
        return false;
    return m_revokedSerialTexts.contains(serialText(X509_get0_serialNumber(x509.get())));
}
