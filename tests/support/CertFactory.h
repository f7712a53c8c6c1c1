#pragma once
// Test certificates made by the openssl command: one CA per factory (self-signed, or issued by
// another factory's CA), server and client certificates with chosen names, validity dates and
// serial numbers, revocation and CRLs in PEM or DER, and PKCS#12 bundles. Everything lives below
// the factory's folder (an openssl "ca" database); errors are kept in error().

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>

#include <map>

namespace hxtest {

enum class KeyKind { Ec256, Ec384, Rsa2048 };
enum class CrlFormat { Pem, Der };
enum class CertUsage { Server, Client, ServerAndClient, None };

struct CertRequest {
    QString commonName;
    QStringList dnsNames;
    QStringList ipAddresses;
    QDateTime notBefore;   // invalid: one day ago
    QDateTime notAfter;    // invalid: one year ahead
    QByteArray serialHex;  // empty: the factory's next serial
    KeyKind keyKind = KeyKind::Ec256;
    CertUsage usage = CertUsage::Server;
    bool ca = false;
    QString crlUrl;        // CRL distribution point (URI)
    QString caIssuersUrl;  // authority information access, CA issuers (URI)
    QString existingKeyPath; // reuse this PEM key instead of making one (a renewal)
};

struct IssuedCertificate {
    QString certificatePath; // PEM
    QString keyPath;         // PEM (PKCS#8)
    QByteArray certificatePem;
    QByteArray keyPem;
    QByteArray serialHex;    // upper-case, as given or assigned

    bool isNull() const { return certificatePem.isEmpty(); }
    QSslCertificate certificate() const;
    QByteArray certificateDer() const;
    QSslKey key() const; // the algorithm read from the key itself
};

class CertFactory {
public:
    // Works below `folder` (created); call createCa or useCa before issuing.
    explicit CertFactory(const QString& folder);

    // A self-signed root CA that issues this factory's certificates.
    IssuedCertificate createCa(const QString& commonName, KeyKind keyKind = KeyKind::Ec256,
                               const QByteArray& serialHex = QByteArray("01"));
    // Issues with an existing CA (for example an intermediate made by another factory).
    bool useCa(const IssuedCertificate& ca);
    const IssuedCertificate& ca() const { return m_ca; }

    IssuedCertificate issue(const CertRequest& request);
    IssuedCertificate issue(const QString& commonName, const QStringList& dnsNames = {},
                            CertUsage usage = CertUsage::Server);

    // Marks the certificate with that serial (issued by this factory) revoked.
    bool revoke(const QByteArray& serialHex);
    // The current CRL; an invalid next update means in 30 days.
    QByteArray crl(CrlFormat format = CrlFormat::Pem, const QDateTime& nextUpdate = QDateTime());

    // A PKCS#12 bundle of the leaf with its key and the further certificates; `legacy` uses the
    // old RC2/3DES encryption ("openssl pkcs12 -legacy").
    QByteArray pkcs12(const IssuedCertificate& leaf, const QString& password,
                      const QList<IssuedCertificate>& further = {}, bool legacy = false);

    // A new key file of that kind (PEM).
    QByteArray makeKey(KeyKind keyKind, const QString& path);

    QString error() const { return m_error; }
    QString folder() const { return m_folder; }

    // Runs openssl with the arguments; false (and error() set) when it fails.
    bool openssl(const QStringList& arguments, QByteArray* out = nullptr, const QByteArray& input = QByteArray());

private:
    QString path(const QString& name) const;
    bool writeFile(const QString& name, const QByteArray& content);
    QByteArray nextSerial();

    QString m_folder;
    QString m_error;
    IssuedCertificate m_ca;
    int m_fileCounter = 0;
    std::map<QByteArray, QString> m_issuedBySerial;
};

} // namespace hxtest
