// Message-bus payloads, stored secrets, encapsulated keys, signatures and peer keys reach the
// crypto helpers from outside. The first byte picks the helper. Every failure must come back as
// the helper's documented exception or result, no forged input may pass a check, a round trip
// through our own encryption must give the plaintext back, and no call may leave an error in
// the crypto library's queue for the TLS layer to trip over.
#include "FuzzSupport.h"

#include "core/transport/AsymmetricKeyCryptography.h"
#include "core/transport/KeyAgreement.h"
#include "core/transport/KeyGeneration.h"
#include "core/transport/MLKEM.h"
#include "core/transport/NatsPayloadCipher.h"
#include "core/transport/OpenSslAdapters.h"
#include "core/transport/PrivateKeySignatureVerifier.h"
#include "core/transport/PrivateKeySigner.h"
#include "core/transport/SymmetricKeyCryptography.h"

#include <QSslKey>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <stdexcept>

namespace {

struct Keys {
    QSslKey ecPrivate;
    QSslKey ecPublic;
    QByteArray rsaPrivateDer;
    AsymmetricKeyCryptography rsa;
};

Keys* g_keys = nullptr;

// Names the call that left an error behind, with the library's text of it.
void requireEmptyErrorQueueAfter(const std::string& call)
{
    if (const unsigned long code = ERR_peek_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        std::fprintf(stderr, "error left in the queue after %s: %s\n", call.c_str(), text);
        std::abort();
    }
}
#define requireEmptyErrorQueue() requireEmptyErrorQueueAfter(__func__ + std::string(":") + std::to_string(__LINE__))

template <typename F>
void expectOnlyDocumentedFailure(F&& call)
{
    try {
        call();
    } catch (const std::logic_error&) {
    } catch (const std::runtime_error&) {
    }
}

QSslKey keyFrom(const QByteArray& bytes, QSsl::KeyAlgorithm algorithm, QSsl::KeyType type)
{
    const QSsl::EncodingFormat format = bytes.startsWith("-----") ? QSsl::Pem : QSsl::Der;
    QSslKey key(bytes, algorithm, format, type);
    // Qt's own reader may leave errors behind; what is checked here is our helpers.
    ERR_clear_error();
    return key;
}

void natsPayload(hxfuzz::Input& in)
{
    const QByteArray key = in.chunk(64);
    const QByteArray iv = in.chunk(32);
    const QByteArray tag = in.chunk(32);
    const QByteArray ciphertext = in.rest();
    expectOnlyDocumentedFailure([&] { (void)decryptForNATS(ciphertext, key, iv, tag); });
    requireEmptyErrorQueue();
    if (key.size() >= 32 && iv.size() >= 12) {
        // Our own ciphertext reads back; the same with one bit changed is refused.
        std::pair<QByteArray, QByteArray> sealed;
        expectOnlyDocumentedFailure([&] { sealed = encryptForNATS(ciphertext, key, iv); });
        if (sealed.second.size() == 16) {
            if (decryptForNATS(sealed.first, key, iv, sealed.second) != ciphertext)
                std::abort();
            QByteArray forged = sealed.second;
            forged[0] = char(forged[0] ^ 1);
            bool refused = false;
            try {
                (void)decryptForNATS(sealed.first, key, iv, forged);
            } catch (const std::logic_error&) {
                refused = true;
            }
            if (!refused)
                std::abort();
        }
    }
}

void rsaStore(hxfuzz::Input& in)
{
    const bool asKey = in.byte() & 1;
    const QByteArray bytes = in.rest();
    if (asKey) {
        AsymmetricKeyCryptography loaded;
        expectOnlyDocumentedFailure([&] {
            loaded.initWithDER(bytes);
            const QByteArray plain("fuzz");
            if (loaded.decrypt(loaded.encrypt(plain)) != plain)
                std::abort();
        });
    } else {
        expectOnlyDocumentedFailure([&] { (void)g_keys->rsa.decrypt(bytes); });
    }
}

void aesStore(hxfuzz::Input& in)
{
    const QByteArray key = in.chunk(64);
    const QByteArray iv = in.chunk(32);
    const QByteArray bytes = in.rest();
    SymmetricKeyCryptography cipher;
    cipher.initWithAES(key, iv);
    expectOnlyDocumentedFailure([&] { (void)cipher.decrypt(bytes); });
    requireEmptyErrorQueue();
    expectOnlyDocumentedFailure([&] {
        if (cipher.decrypt(cipher.encrypt(bytes)) != bytes)
            std::abort();
    });
}

void encapsulatedKey(hxfuzz::Input& in)
{
    const QByteArray cipheredKey = in.chunk(2048);
    const QByteArray signature = in.rest();
    // No ML-KEM key can be made where the library lacks it; the EC key then stands in, and the
    // call must still fail cleanly.
    HX::ossl::EvpPkeyPtr own = MLKEM::generatePrivateKey();
    if (!own)
        own = HX::ossl::loadPrivateKey(g_keys->ecPrivate);
    expectOnlyDocumentedFailure(
        [&] { (void)MLKEM::decapsulateAESKey(own.get(), g_keys->ecPublic, cipheredKey, signature); });
}

void signature(hxfuzz::Input& in)
{
    const bool ownKey = in.byte() & 1;
    const QByteArray data = in.chunk(1024);
    const QByteArray bytes = in.rest();
    if (ownKey) {
        const PrivateKeySignatureVerifier verifier(g_keys->ecPublic);
        // Nobody without the private key can make a signature that verifies.
        if (verifier.verify(data, bytes))
            std::abort();
        return;
    }
    expectOnlyDocumentedFailure([&] {
        const PrivateKeySignatureVerifier verifier(keyFrom(bytes, QSsl::Ec, QSsl::PublicKey));
        (void)verifier.verify(data, data);
    });
}

void keyAgreement(hxfuzz::Input& in)
{
    const QByteArray bytes = in.rest();
    expectOnlyDocumentedFailure(
        [&] { (void)HX::deriveSharedSecret(g_keys->ecPrivate, keyFrom(bytes, QSsl::Ec, QSsl::PublicKey)); });
    requireEmptyErrorQueue();
    expectOnlyDocumentedFailure(
        [&] { (void)HX::deriveSharedSecret(keyFrom(bytes, QSsl::Ec, QSsl::PrivateKey), g_keys->ecPublic); });
}

void keyLoaders(hxfuzz::Input& in)
{
    const QByteArray bytes = in.rest();
    (void)HX::ossl::loadPrivateKey(bytes);
    requireEmptyErrorQueue();
    (void)HX::ossl::loadPublicKeyDer(bytes);
    requireEmptyErrorQueue();
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        for (QSsl::KeyType type : {QSsl::PrivateKey, QSsl::PublicKey}) {
            const QSslKey key = keyFrom(bytes, algorithm, type);
            (void)HX::ossl::loadPrivateKey(key);
            requireEmptyErrorQueue();
            (void)HX::ossl::loadPublicKey(key);
            requireEmptyErrorQueue();
            (void)HX::ossl::keyAlgorithm(key);
            requireEmptyErrorQueue();
        }
    }
    expectOnlyDocumentedFailure([&] { (void)PrivateKeySigner(bytes).sign(QByteArray("data")); });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    g_keys = new Keys;
    g_keys->ecPrivate = HX::generatePrivateECKey();
    HX::ossl::EvpPkeyPtr ec = HX::ossl::loadPrivateKey(g_keys->ecPrivate);
    g_keys->ecPublic = HX::ossl::getPublicKey(ec.get());
    HX::ossl::EvpPkeyPtr rsa(EVP_RSA_gen(2048));
    unsigned char* der = nullptr;
    const int length = i2d_PrivateKey(rsa.get(), &der);
    g_keys->rsaPrivateDer = QByteArray(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    g_keys->rsa.initWithDER(g_keys->rsaPrivateDer);
    if (g_keys->ecPublic.isNull())
        std::abort();
    ERR_clear_error();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    hxfuzz::Input in(data, size);
    switch (in.byte() % 7) {
    case 0: natsPayload(in); break;
    case 1: rsaStore(in); break;
    case 2: aesStore(in); break;
    case 3: encapsulatedKey(in); break;
    case 4: signature(in); break;
    case 5: keyAgreement(in); break;
    default: keyLoaders(in); break;
    }
    requireEmptyErrorQueue();
    return 0;
}
