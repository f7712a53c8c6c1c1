#pragma once
// RSA encryption with OAEP padding (SHA-1, MGF1 with SHA-1, no label) in key-size blocks, for
// local stores. Failures throw std::runtime_error; no partial result is ever returned. The key
// does not change after loading, so concurrent calls on one loaded object are safe.
// Movable, not copyable.

#include <QByteArray>

#include <memory>

class AsymmetricKeyCryptography_private;

class AsymmetricKeyCryptography {
public:
    AsymmetricKeyCryptography();
    ~AsymmetricKeyCryptography();
    AsymmetricKeyCryptography(AsymmetricKeyCryptography&&) noexcept;
    AsymmetricKeyCryptography& operator=(AsymmetricKeyCryptography&&) noexcept;

    // DER private key, PKCS#8 or the key type's traditional form.
    void initWithDER(const QByteArray& der);

    // Chunks of k - 42 bytes, each encrypted into exactly k bytes (k: key size in bytes).
    QByteArray encrypt(const QByteArray& plaintext) const;
    QByteArray decrypt(const QByteArray& ciphertext) const;

private:
    std::unique_ptr<AsymmetricKeyCryptography_private> d;
};
