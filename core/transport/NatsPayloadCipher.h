#pragma once
// AES-256-GCM for message-bus payloads (no additional authenticated data), and the random
// bytes its IVs come from. Failures throw std::logic_error. Safe from any thread; the calls
// share only the process-wide cipher handle.

#include <QByteArray>

#include <utility>

// (ciphertext as long as the plaintext, 16-byte tag). Uses the first 12 IV and 32 key bytes.
std::pair<QByteArray, QByteArray> encryptForNATS(const QByteArray& plaintext, const QByteArray& key,
                                                 const QByteArray& iv);
// Checks the tag (its first 16 bytes) while decrypting.
QByteArray decryptForNATS(const QByteArray& ciphertext, const QByteArray& key, const QByteArray& iv,
                          const QByteArray& tag);

// 12 random bytes: a fresh IV for each message.
QByteArray generateRandomIV();
QByteArray generateRandomBytes(int count);
