/*
 * Encrypts and decrypts whole byte arrays in one call with AES-256 in CBC mode, through OpenSSL's
 * EVP interface. The initWithAES overloads only store the key material; its length is checked when
 * an operation starts, so loading must come before encrypt or decrypt. Each operation creates its
 * own cipher context, feeds the input in one update, adds the final block and then cuts the buffer
 * to the bytes produced. The free function at the end joins loading a key file and encrypting.
 */
#include "core/transport/SymmetricKeyCryptography.h"

#include "core/foundation/Logger.h"
#include "core/transport/CryptoInitializer.h"
#include "core/transport/OpenSslAdapters.h"

#include <QFile>

#include <stdexcept>

using namespace HX::ossl;

class SymmetricKeyCryptography_private {
public:
    QByteArray m_key;
    QByteArray m_iv;
};

namespace {

constexpr qsizetype kKeyLength = 32;
constexpr qsizetype kIvLength = 16;
constexpr char kSeparator[] = "\n__sep__\n";

// Also false for a moved-from object, whose d is null, so encrypt and decrypt throw before
// touching the key. EVP takes bare pointers without lengths and would read past the end of shorter
// arrays.
bool usable(const SymmetricKeyCryptography_private* d)
{
    return d && d->m_key.size() >= kKeyLength && d->m_iv.size() >= kIvLength;
}

const unsigned char* bytes(const QByteArray& array)
{
    return reinterpret_cast<const unsigned char*>(array.constData());
}

} // namespace

SymmetricKeyCryptography::SymmetricKeyCryptography()
    : d(std::make_unique<SymmetricKeyCryptography_private>())
{
    CryptoInitializer::ensureInitialized();
}

SymmetricKeyCryptography::~SymmetricKeyCryptography() = default;
SymmetricKeyCryptography::SymmetricKeyCryptography(SymmetricKeyCryptography&&) noexcept = default;
SymmetricKeyCryptography& SymmetricKeyCryptography::operator=(SymmetricKeyCryptography&&) noexcept = default;

void SymmetricKeyCryptography::initWithAES(const QByteArray& key, const QByteArray& iv)
{
    d->m_key = key;
    d->m_iv = iv;
}

void SymmetricKeyCryptography::initWithAES(const QString& keyFilePath)
{
    QFile file(keyFilePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(qstr("Cannot open db encryption key file %1", keyFilePath).toStdString());
    const QByteArray content = file.readAll();
    // sizeof counts the terminating zero, so 10 - 1 leaves the 9 bytes that stand in the file.
    const QByteArray separator(kSeparator, sizeof(kSeparator) - 1);
    // The first match splits the file, so the key must not contain this sequence. All that follows
    // goes into the IV, a trailing newline included.
    const qsizetype at = content.indexOf(separator);
    if (at < 0)
        throw std::runtime_error("Invalid db encryption key file");
    initWithAES(content.left(at), content.mid(at + separator.size()));
}

QByteArray SymmetricKeyCryptography::encrypt(const QByteArray& plaintext) const
{
    ErrorQueueGuard clearErrors;
    EvpCipherCtxPtr context(EVP_CIPHER_CTX_new());
    if (!usable(d.get()) || !context
        || EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, bytes(d->m_key), bytes(d->m_iv)) != 1)
        throw std::runtime_error("EVP_EncryptInit_ex failed");
    // Padding adds 1 to 16 bytes, so one extra block is enough: 20 bytes of input give 16 from the
    // update and 16 from the final call, 32 in a 36-byte buffer. Empty input still yields one
    // block.
    QByteArray ciphertext(plaintext.size() + kIvLength, '\0');
    int written = 0;
    if (EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(ciphertext.data()), &written,
                          bytes(plaintext), static_cast<int>(plaintext.size()))
        != 1)
        throw std::runtime_error("EVP_EncryptUpdate failed");
    int last = 0;
    if (EVP_EncryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(ciphertext.data()) + written, &last) != 1)
        throw std::runtime_error("EVP_EncryptFinal_ex failed");
    ciphertext.resize(written + last);
    return ciphertext;
}

QByteArray SymmetricKeyCryptography::decrypt(const QByteArray& ciphertext) const
{
    ErrorQueueGuard clearErrors;
    EvpCipherCtxPtr context(EVP_CIPHER_CTX_new());
    if (!usable(d.get()) || !context
        || EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, bytes(d->m_key), bytes(d->m_iv)) != 1)
        throw std::runtime_error("Decryption failed in EVP_DecryptInit_ex");
    QByteArray plaintext(ciphertext.size() + kIvLength, '\0');
    int written = 0;
    if (EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plaintext.data()), &written,
                          bytes(ciphertext), static_cast<int>(ciphertext.size()))
        != 1)
        throw std::runtime_error("Decryption failed in EVP_DecryptUpdate");
    // The update holds back the last block until its padding is checked here, so empty input or a
    // length that is not a multiple of 16 fails at this step.
    int last = 0;
    if (EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(plaintext.data()) + written, &last) != 1)
        throw std::runtime_error(qstr("Decryption failed in EVP_DecryptFinal_ex %1", errorText()).toStdString());
    plaintext.resize(written + last);
    return plaintext;
}

namespace HX {

QByteArray encryptUsingDBEncryptionKeyFile(const QString& keyFilePath, const QByteArray& plaintext)
{
    if (plaintext.isEmpty())
        return QByteArray();
    SymmetricKeyCryptography cipher;
    // Stays outside the try so that key-file errors are not turned into an empty result.
    cipher.initWithAES(keyFilePath);
    try {
        return cipher.encrypt(plaintext);
    } catch (const std::runtime_error& error) {
        LOG_FATAL("[%1] Cannot encrypt data: %2", QStringLiteral("encryptUsingDBEncryptionKeyFile"),
                  QString::fromUtf8(error.what()));
        return QByteArray();
    }
}

} // namespace HX
