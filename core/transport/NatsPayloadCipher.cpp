/*
 * Encrypts and decrypts message payloads with AES-256-GCM. Encryption returns ciphertext and tag
 * separately, and decryption needs both, along with the same key and IV. Each direction checks
 * lengths first, because the raw pointers given to OpenSSL carry no size, then runs init, update
 * and final on a context of its own. The random helpers supply the IVs, and an IV must not repeat
 * under the same key.
 */
#include "core/transport/NatsPayloadCipher.h"

#include "core/foundation/qstr.h"
#include "core/transport/CryptoInitializer.h"
#include "core/transport/OpenSslAdapters.h"

#include <openssl/rand.h>

#include <stdexcept>

using namespace HX::ossl;

namespace {

constexpr int kIvLength = 12;
constexpr int kKeyLength = 32;
constexpr int kTagLength = 16;

[[noreturn]] void fail(const QString& text)
{
    throw std::logic_error(text.toStdString());
}

const unsigned char* bytes(const QByteArray& array)
{
    return reinterpret_cast<const unsigned char*>(array.constData());
}

} // namespace

std::pair<QByteArray, QByteArray> encryptForNATS(const QByteArray& plaintext, const QByteArray& key,
                                                 const QByteArray& iv)
{
    CryptoInitializer::ensureInitialized();
    ErrorQueueGuard clearErrors;
    // These are lower bounds only: a 40-byte key works as its first 32 bytes, while an 11-byte IV
    // throws.
    if (iv.size() < kIvLength || key.size() < kKeyLength)
        fail(qstr("Encryption for NATS init failed because of bad iv/key length: iv:%1, key:%2", iv.size(), key.size()));
    EvpCipherCtxPtr context(EVP_CIPHER_CTX_new());
    if (!context
        || EVP_EncryptInit_ex(context.get(), CryptoInitializer::instance().aes256(), nullptr, bytes(key), bytes(iv)) != 1)
        fail(qstr("Encryption for NATS init failed: in %1 (iv:%2, key:%3)", errorText(), iv.size(), key.size()));
    QByteArray ciphertext(plaintext.size(), '\0');
    int written = 0;
    // An empty payload skips the update and leaves `written` at 0, giving an empty ciphertext that
    // still comes with a tag.
    if (!plaintext.isEmpty()
        && EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(ciphertext.data()), &written,
                             bytes(plaintext), static_cast<int>(plaintext.size()))
            != 1)
        fail(qstr("Encryption for NATS init failed: in %1", errorText()));
    // GCM writes nothing more at the end.
    unsigned char rest[16];
    int last = 0;
    if (EVP_EncryptFinal_ex(context.get(), rest, &last) != 1)
        fail(qstr("Encryption for NATS failed in EVP_EncryptFinal_ex %1", errorText()));
    QByteArray tag(kTagLength, '\0');
    // The tag can be read only after the final step has completed it.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, tag.data()) != 1)
        fail(qstr("Encryption for NATS: Error getting the auth tag %1", errorText()));
    ciphertext.resize(written);
    return {ciphertext, tag};
}

QByteArray decryptForNATS(const QByteArray& ciphertext, const QByteArray& key, const QByteArray& iv,
                          const QByteArray& tag)
{
    CryptoInitializer::ensureInitialized();
    ErrorQueueGuard clearErrors;
    if (iv.size() < kIvLength || key.size() < kKeyLength || tag.size() < kTagLength)
        fail(qstr("Decryption for NATS failed because of bad iv/key/authtag length: iv:%1, key:%2, authtag:%3",
                  iv.size(), key.size(), tag.size()));
    EvpCipherCtxPtr context(EVP_CIPHER_CTX_new());
    // The control call wants a pointer to modifiable bytes, hence a separate array. Of a 20-byte
    // tag, the first 16 bytes are used.
    QByteArray expectedTag = tag.left(kTagLength);
    if (!context
        || EVP_DecryptInit_ex(context.get(), CryptoInitializer::instance().aes256(), nullptr, bytes(key), bytes(iv)) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, expectedTag.data()) != 1)
        fail(qstr("Decryption for NATS init failed: in %1", errorText()));
    QByteArray plaintext(ciphertext.size(), '\0');
    int written = 0;
    if (!ciphertext.isEmpty()
        && EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plaintext.data()), &written,
                             bytes(ciphertext), static_cast<int>(ciphertext.size()))
            != 1) {
        if (hasError())
            fail(qstr("Decryption failed in EVP_DecryptUpdate %1", errorText()));
        fail(QStringLiteral("Decryption failed in EVP_DecryptUpdate because of bad authentication tag."));
    }
    unsigned char rest[16];
    int last = 0;
    // The tag is compared here. A mismatch fails without queuing an OpenSSL error, so an empty
    // queue selects the bad-tag message. Until this step succeeds the decrypted bytes are
    // unauthenticated, and the exception keeps them from the caller.
    if (EVP_DecryptFinal_ex(context.get(), rest, &last) != 1) {
        if (hasError())
            fail(qstr("Decryption failed in EVP_DecryptFinal_ex %1", errorText()));
        fail(QStringLiteral("Decryption failed in EVP_DecryptFinal_ex because of bad authentication tag."));
    }
    plaintext.resize(written);
    return plaintext;
}

QByteArray generateRandomBytes(int count)
{
    // Zero or a negative count gives an empty array, not an exception, so a caller that computes
    // the count has to check for it.
    if (count <= 0)
        return QByteArray();
    ErrorQueueGuard clearErrors;
    QByteArray random(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(random.data()), count) != 1)
        throw std::logic_error("The random generator failed");
    return random;
}

QByteArray generateRandomIV()
{
    // 12 bytes is the GCM default IV length, which the cipher calls above rely on by not setting
    // another.
    return generateRandomBytes(kIvLength);
}
