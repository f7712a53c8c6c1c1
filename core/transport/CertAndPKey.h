#pragma once
// One TLS identity: the leaf certificate, the CA certificates above it and the leaf's private
// key, with its readers (PKCS#12, PEM, DER), its checks and the URLs it names.
// A copyable value; every member is implicitly shared, so copies are cheap. Holds no lock: a
// value shared between threads is only read.

#include "core/http/SharedHttpData.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

class HXCertAndPKey {
public:
    virtual ~HXCertAndPKey() = default;
};

class CertAndPKey : public HXCertAndPKey {
public:
    static constexpr quint32 kPKCS12Kind = 3;

    CertAndPKey() = default;
    CertAndPKey(const QSslCertificate& certificate, const QSslKey& key);
    ~CertAndPKey() override = default;

    virtual QSslCertificate certificate() const { return m_certificate; }
    virtual bool isPKCS12() const { return m_kind == kPKCS12Kind; }

    const QList<QSslCertificate>& chain() const { return m_chain; }
    const QSslKey& key() const { return m_key; }
    bool isNull() const { return m_certificate.isNull(); }

    // PKCS#12 bundle (DER). An empty value on failure; `wrongPassword`, when given, is set
    // exactly when the bundle's MAC does not verify with the password.
    static CertAndPKey loadPKCS12(const QString& path, const QString& password, bool* wrongPassword = nullptr);
    static CertAndPKey loadPKCS12(const QByteArray& bundle, const QString& password,
                                  bool* wrongPassword = nullptr);
    // Certificates as PEM, or DER when PEM gives none: the first is the leaf. No key.
    static CertAndPKey fromData(const QByteArray& certificates);

    QByteArray pemCertificates() const;
    QList<QSslCertificate> toChain() const;
    bool isSelfSigned() const;
    // Appends the certificate (PEM or DER) when it issued the last certificate of the chain.
    bool appendCACertificate(const QByteArray& certificate);

    QUrl crlUrl() const;
    QUrl getNextOnlineCA() const;
    // Key and certificates as a multipart form ("key.pem", "cert.pem").
    SharedHttpData prepareToSend() const;

    static bool checkSignature(const QByteArray& certificatePem, const QSslCertificate& issuer);
    static bool isParsable(const QByteArray& certificatePem);
    bool checkEllipticCurvePublicPrivateKeyPair() const;
    // Whether the key is an EC key on prime256v1; logs the curve found when it is another one.
    bool hasExpectedCurve() const;
    // The platform's own trust check of a server certificate. None exists here: never accepts.
    bool systemCheckCertificate() const { return false; }

private:
    QSslCertificate m_certificate;
    QList<QSslCertificate> m_chain;
    QSslKey m_key;
    quint32 m_kind = 0;
};
