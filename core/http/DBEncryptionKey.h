#pragma once
// Encryption with the installation's database key file "db_symmetric_key.aes" (AES-256-CBC).
// The key is read from the file on every call; no key is built into the program.

#include <QByteArray>
#include <QString>

namespace HX {

// Empty for an empty input; a failure (key file included) is logged and gives an empty result.
QByteArray encryptUsingDBEncryptionKey(const QByteArray& data);
// Empty for an empty input, without reading the key file. A missing or malformed key file
// throws std::runtime_error; undecryptable data is logged and gives an empty result.
QByteArray decryptUsingDBEncryptionKey(const QByteArray& data);
// Empty for an empty input, without reading the key file; every failure throws
// std::runtime_error.
QByteArray decryptUsingDBEncryptionKeyFile(const QString& keyFile, const QByteArray& data);

} // namespace HX
