#pragma once
// One parsed certificate revocation list. Does not change after construction; holds no lock, so
// a value shared between threads is only read. Movable, not copyable.

#include "core/transport/OpenSslAdapters.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QSslCertificate>

#include <optional>
#include <set>

class CertificateRevocationList {
public:
    // PEM, or DER when the bytes are no PEM list.
    explicit CertificateRevocationList(const QByteArray& bytes);
    CertificateRevocationList(CertificateRevocationList&&) noexcept = default;
    CertificateRevocationList& operator=(CertificateRevocationList&&) noexcept = default;
    CertificateRevocationList(const CertificateRevocationList&) = delete;
    CertificateRevocationList& operator=(const CertificateRevocationList&) = delete;

    bool isValid() const { return static_cast<bool>(m_crl); }
    // Expired when the next update lies before now, or when there is no list or next update.
    bool isExpired() const;
    // In local time; invalid without list or next-update field.
    QDateTime nextUpdate() const;
    bool checkSignature(const QSslCertificate& caCertificate) const;

    // Whether the certificate is listed: its whole serial number, whatever its length, on a
    // list issued by the certificate's issuer.
    bool isRevoked(const QSslCertificate& certificate) const;

    // Revoked serials that fit into a signed 64-bit integer; present exactly when the list parsed.
    const std::optional<std::set<qint64>>& revokedSerialNumbers() const { return m_revokedSerialNumbers; }
    const QByteArray& data() const { return m_data; }
    // Every revoked entry, the serials too long for 64 bits included.
    qsizetype revokedCount() const { return m_revokedSerialTexts.size(); }

private:
    HX::ossl::X509CrlPtr m_crl;
    std::optional<std::set<qint64>> m_revokedSerialNumbers;
    QByteArray m_data;
    // Every revoked serial in full (upper-case hexadecimal, "-" in front when negative).
    QSet<QByteArray> m_revokedSerialTexts;
};
