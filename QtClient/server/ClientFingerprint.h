#pragma once
// The machine fingerprint: the text by which the server knows this device (the client
// certificate's common name, the device id of requests). HX::FingerprintHandler keeps one in
// the system settings store; HX::ClientFingerprint is the daemon's handler, which generates
// one when none is stored and replaces stored values known to be wrong. Written on the main
// thread; read from any thread (the cache is locked).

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
    // A marker file "hxcld.clearfingerprint" beside the program asks for a new fingerprint:
    // it is deleted and the stored value cleared.
    void processClearFingerprintFile();
    static QString clearFingerprintMarkerPath();

    // Tests only: the next read goes to the store again.
    void forgetCachedFingerprintForTests();
    // Tests only: the folder taken for the program's own (empty: the real one).
    static void setProgramFolderForTests(const QString& folder);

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

    // The digests of an empty serial number with the Mac ("1") or Windows ("2") suffix, and in
    // imaging mode any value without the "ryx-" prefix.
    static bool isKnownBuggyFingerprint(const QString& fingerprint, bool imagingMode);
};

} // namespace HX
