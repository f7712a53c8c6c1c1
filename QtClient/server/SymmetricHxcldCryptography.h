#pragma once
// The AES-256-CBC key with which the daemon encrypts its local caches and the escrowed
// recovery key. The key is not part of the program: it is the 57-byte file installed with the
// daemon (32-byte key, "\n__sep__\n", 16-byte IV) at the path that the configuration's
// "localCacheSymmetricKeyPath" names (default "/usr/local/etc/hxcld_symmetrickey.aes"), kept
// across updates so that stored ciphertexts stay readable. A singleton
// (HX::HXSingleton<SymmetricHxcldCryptography>) made at first use; a key file that cannot be
// opened or has no separator throws std::runtime_error from the construction, and the next use
// tries again. Used from the main thread.

#include "core/transport/SymmetricKeyCryptography.h"

#include <QString>

class SymmetricHxcldCryptography {
public:
    // The key file named by the configuration.
    SymmetricHxcldCryptography();
    explicit SymmetricHxcldCryptography(const QString& keyFilePath);

    static QString keyPath();

    const SymmetricKeyCryptography& cryptography() const { return m_cryptography; }
    QByteArray encrypt(const QByteArray& plaintext) const { return m_cryptography.encrypt(plaintext); }
    QByteArray decrypt(const QByteArray& ciphertext) const { return m_cryptography.decrypt(ciphertext); }

private:
    SymmetricKeyCryptography m_cryptography;
};
