/*
 * Filters a certificate list against a fixed set of SHA-256 fingerprints. The set is built on
 * first use and only read afterwards, and the input list stays untouched.
 */
#include "core/transport/DistrustedCaCertificates.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QSet>

namespace HX {
namespace {

const QSet<QByteArray>& distrustedFingerprints()
{
    // Built once on first use; the language guarantees one initialisation across threads.
    static const QSet<QByteArray> fingerprints = {
        QByteArray::fromHex("D7A7A0FB5D7E2731D771E9484EBCDEF71D5F0C3E0A2948782BC83EE0EA699EF4"),
        QByteArray::fromHex("86A1ECBA089C4A8D3BBE2734C612BA341D813E043CF9E8A862CD5C57A36BBE6B"),
        QByteArray::fromHex("7DD78D5F4F13459A83DFF9ABBBA62EDBAF6F2D102BF257FD712F4D9F2746ED8D"),
        QByteArray::fromHex("F2EDAAFF3D9B701FB4D14C9F285F8C0BAD90FC3BCC1FA07D47F4718EDABA34A5"),
    };
    return fingerprints;
}

} // namespace

QList<QSslCertificate> withoutDistrustedCaCertificates(const QList<QSslCertificate>& certificates)
{
    const QSet<QByteArray>& distrusted = distrustedFingerprints();
    QList<QSslCertificate> kept;
    kept.reserve(certificates.size());
    for (const QSslCertificate& certificate : certificates) {
        // digest() returns 32 raw bytes, which is why the set holds decoded bytes and not
        // hexadecimal text. The match is on one exact certificate, not on its name or key.
        if (!distrusted.contains(certificate.digest(QCryptographicHash::Sha256)))
            kept.append(certificate);
    }
    return kept;
}

} // namespace HX
