#pragma once
// The machine fingerprint: the text by which the server knows this device (the client
// certificate's common name, the device id of requests). HX::FingerprintHandler keeps one in
// the system settings store; HX::ClientFingerprint is the daemon's handler, which generates
// one when none is stored. Main thread for writes; the cache is locked for readers elsewhere.

#include <QMutex>
#include <QSettings>
#include <QString>

namespace HX {

class FingerprintHandler {
public:
    FingerprintHandler(QSettings::Scope scope, QString organization, QString application, QString key);
    virtual ~FingerprintHandler();

    virtual QString getMachineFingerprint() = 0;
    virtual QString generate() = 0;

    QString getStoredFingerprint();
    void setStoredFingerprint(const QString& fingerprint);
    void clearStoredFingerprint();
    // Tests only: the next read goes to the store again.
    void forgetCachedFingerprintForTests();

private:
    QSettings::Scope m_scope;
    QString m_organization;
    QString m_application;
    QString m_key;
    QMutex m_mutex;
    QString m_fingerprint;
};

class ClientFingerprint : public FingerprintHandler {
public:
    ClientFingerprint();
    QString getMachineFingerprint() override;
    QString generate() override;
};

} // namespace HX
