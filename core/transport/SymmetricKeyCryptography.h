#pragma once
// AES-256-CBC with PKCS#7 padding for local stores, with the key and IV given directly or read
// from a key file (key, "\n__sep__\n", IV). No header and no authentication. Failures throw
// std::runtime_error; no partial result is ever returned. The key and IV are secrets of the
// installation and are never logged. Concurrent calls on one loaded object are safe.
// Movable, not copyable.

#include <QByteArray>
#include <QString>

#include <memory>

class SymmetricKeyCryptography_private;

class SymmetricKeyCryptography {
public:
    SymmetricKeyCryptography();
    ~SymmetricKeyCryptography();
    SymmetricKeyCryptography(SymmetricKeyCryptography&&) noexcept;
    SymmetricKeyCryptography& operator=(SymmetricKeyCryptography&&) noexcept;

    // The cipher uses the first 32 key bytes and the first 16 IV bytes; shorter material is
    // refused when encrypting or decrypting.
    void initWithAES(const QByteArray& key, const QByteArray& iv);
    // Throws "Cannot open db encryption key file <path>" or "Invalid db encryption key file".
    void initWithAES(const QString& keyFilePath);

    QByteArray encrypt(const QByteArray& plaintext) const;
    QByteArray decrypt(const QByteArray& ciphertext) const;

private:
    std::unique_ptr<SymmetricKeyCryptography_private> d;
};

namespace HX {

// Encrypts with the key file at the path; empty for an empty plaintext (without reading the key
// file) or when encryption fails (logged). The key-file errors reach the caller.
QByteArray encryptUsingDBEncryptionKeyFile(const QString& keyFilePath, const QByteArray& plaintext);

} // namespace HX
