#pragma once
// The FileVault personal recovery key that the server keeps for this Mac: fetched from the
// management web service, stored in "prk.ini" in the data root only as ciphertext (AES-256-CBC
// with the local cache key; an older value under the RSA cache key is still read), and turned
// into the password list that "fdesetup" reads on standard input for an authenticated restart.
// The key is never logged, put on a command line or written in the clear: it is plain only in
// memory while a password list is built.
//
// Main thread. The fetch is asynchronous; its completion runs on the main thread and is
// dropped when the manager goes first. Every failure ends in the log only.

#include <QByteArray>
#include <QObject>
#include <QVariant>

struct NetworkReply;

class PersonalRecoveryKeyManager : public QObject {
public:
    explicit PersonalRecoveryKeyManager(QObject* parent = nullptr);

    // GET "apple/filevault2/personal_recovery_key/<fingerprint>"; a successful reply replaces
    // the stored value, a 404 keeps it.
    void fetchPersonalRecoveryKey();
    void encryptAndStoreData(const QVariant& data) const;
    // The stored JSON value; empty when there is none or it cannot be read.
    QVariant loadAndDecryptData() const;
    // The XML property list {"Password": <data's "prk">}; empty without a key.
    static QByteArray passwordPlist(const QVariant& data);
    QByteArray loadPersonalRecoveryKey() const;

private:
    void onFetched(const NetworkReply& reply);
};
