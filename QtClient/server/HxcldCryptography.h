#pragma once
// The RSA key with which the daemon encrypts its local caches (the inventory's stores). The
// key is not part of the program: it is the DER file installed with the daemon at the path
// that the configuration's "localCachePrivateKeyPath" names (default
// "/usr/local/etc/hxcld_privatekey.der"), kept across updates so that stored caches stay
// readable. A singleton (HX::HXSingleton<HxcldCryptography>) made at first use; a key that
// cannot be read or loaded throws std::runtime_error from the construction, and the next use
// tries again. Used from the main thread.

#include "core/transport/AsymmetricKeyCryptography.h"

#include <QString>

class HxcldCryptography {
public:
    // The key file named by the configuration.
    HxcldCryptography();
    explicit HxcldCryptography(const QString& derKeyPath);

    static QString keyPath();

    const AsymmetricKeyCryptography& cryptography() const { return m_cryptography; }
    QByteArray encrypt(const QByteArray& plaintext) const { return m_cryptography.encrypt(plaintext); }
    QByteArray decrypt(const QByteArray& ciphertext) const { return m_cryptography.decrypt(ciphertext); }

private:
    AsymmetricKeyCryptography m_cryptography;
};
