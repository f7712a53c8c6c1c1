#pragma once
// Internal glue between the toolkit's TLS values and OpenSSL, shared by the certificate, key,
// signing and cipher code of this folder. Not for use outside core/transport/.
//
// Every OpenSSL handle is held in an owning pointer with the library's own release function.

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>

namespace HX::ossl {

template <auto Release>
struct Releaser {
    template <typename T>
    void operator()(T* handle) const
    {
        Release(handle);
    }
};

using BioPtr = std::unique_ptr<BIO, Releaser<&BIO_free_all>>;
using X509Ptr = std::unique_ptr<X509, Releaser<&X509_free>>;
using X509CrlPtr = std::unique_ptr<X509_CRL, Releaser<&X509_CRL_free>>;
using X509ReqPtr = std::unique_ptr<X509_REQ, Releaser<&X509_REQ_free>>;
using X509NamePtr = std::unique_ptr<X509_NAME, Releaser<&X509_NAME_free>>;
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, Releaser<&EVP_PKEY_free>>;
using EvpPkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Releaser<&EVP_PKEY_CTX_free>>;
using EvpMdCtxPtr = std::unique_ptr<EVP_MD_CTX, Releaser<&EVP_MD_CTX_free>>;
using EvpCipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, Releaser<&EVP_CIPHER_CTX_free>>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, Releaser<&PKCS12_free>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Releaser<&CMS_ContentInfo_free>>;

struct X509StackReleaser {
    void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};
using X509StackPtr = std::unique_ptr<STACK_OF(X509), X509StackReleaser>;

// Empties the thread's error queue when the scope ends, on every return path, so that no stale
// error reaches the TLS layer or a later call.
class ErrorQueueGuard {
public:
    ErrorQueueGuard() = default;
    ~ErrorQueueGuard();
    ErrorQueueGuard(const ErrorQueueGuard&) = delete;
    ErrorQueueGuard& operator=(const ErrorQueueGuard&) = delete;
};

// The library's one-line description of the oldest error in the thread's queue ("" when none).
QString errorText();
// Whether the thread's queue holds an error.
bool hasError();

// A memory BIO reading the array's bytes (read-only; the array must outlive it), or an empty
// writable memory BIO for an array without data.
BioPtr getBIO(const QByteArray& bytes);
// All bytes a memory BIO holds.
QByteArray getData(BIO* bio);

X509Ptr getX509(const QByteArray& pem);
X509Ptr getX509(const QSslCertificate& certificate);
// Any type of PEM private key; never asks for a pass phrase. The loaders leave the thread's
// error queue empty, also when the bytes are no key.
EvpPkeyPtr loadPrivateKey(const QByteArray& pem);
EvpPkeyPtr loadPrivateKey(const QSslKey& key);
// The key's DER form read as a SubjectPublicKeyInfo: a private key gives null.
EvpPkeyPtr loadPublicKey(const QSslKey& key);
EvpPkeyPtr loadPublicKeyDer(const QByteArray& der);

// The key written as an unencrypted PEM private key (PKCS#8) and wrapped as a toolkit key;
// null when it cannot be written.
QSslKey getPrivateKey(EVP_PKEY* key);
// The public half as a PEM public key wrapped as a toolkit key; null when it cannot be written.
QSslKey getPublicKey(EVP_PKEY* key);
QByteArray publicKeyDer(EVP_PKEY* key);

// The toolkit's key-algorithm number: RSA 1, DSA 2, EC 3, ML-DSA 5, anything else 0.
int keyAlgorithm(const EVP_PKEY* key);
int keyAlgorithm(const QSslKey& key);
constexpr int kMlDsaAlgorithm = 5;

} // namespace HX::ossl
