/*
 * Encrypts and decrypts byte arrays with an AES key file, turning some failures into logged, empty
 * results. The two functions without a file argument take their path from getDBEncryptionKeyPath;
 * a caller that needs to see every failure uses the key-file variant, which lets the exceptions
 * through.
 */
#include "core/http/DBEncryptionKey.h"

#include "core/foundation/InstallPaths.h"
#include "core/foundation/Logger.h"
#include "core/transport/SymmetricKeyCryptography.h"

#include <stdexcept>

namespace HX {

QByteArray encryptUsingDBEncryptionKey(const QByteArray& data)
{
    try {
        return encryptUsingDBEncryptionKeyFile(getDBEncryptionKeyPath(QString()), data);
    } catch (const std::runtime_error& error) {
        LOG_FATAL("[%1] Cannot encrypt data: %2", QStringLiteral("encryptUsingDBEncryptionKey"),
                  QString::fromUtf8(error.what()));
        return QByteArray();
    }
}

QByteArray decryptUsingDBEncryptionKey(const QByteArray& data)
{
    if (data.isEmpty())
        return QByteArray();
    SymmetricKeyCryptography cipher;
    // Key-file errors reach the caller.
    cipher.initWithAES(getDBEncryptionKeyPath(QString()));
    // The try block covers the decryption alone. The key is loaded before it, so a key-file error
    // is thrown while undecryptable data becomes an empty result.
    try {
        return cipher.decrypt(data);
    } catch (const std::runtime_error& error) {
        LOG_FATAL("[%1] Cannot decrypt data: %2\n    (Is the encryption key [db_symmetric_key.aes] stale or incorrect?)",
                  QStringLiteral("decryptUsingDBEncryptionKey"), QString::fromUtf8(error.what()));
        return QByteArray();
    }
}

QByteArray decryptUsingDBEncryptionKeyFile(const QString& keyFile, const QByteArray& data)
{
    if (data.isEmpty())
        return QByteArray();
    SymmetricKeyCryptography cipher;
    cipher.initWithAES(keyFile);
    return cipher.decrypt(data);
}

} // namespace HX
