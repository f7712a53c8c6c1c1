#pragma once
// Certificate authorities this system no longer trusts, whatever the system store says.

#include <QList>
#include <QSslCertificate>

namespace HX {

// The certificates in their order, without those whose SHA-256 fingerprint (over the DER
// form) is on the distrusted list. Safe to call from several threads at once.
QList<QSslCertificate> withoutDistrustedCaCertificates(const QList<QSslCertificate>& certificates);

} // namespace HX
