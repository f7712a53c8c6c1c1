#pragma once
// The machine fingerprint: the text by which the server knows this device (the client
// certificate's common name, the device id of requests). HX::FingerprintHandler keeps one in
// the system settings store; HX::ClientFingerprint is the daemon's handler, which generates
// one when none is stored and replaces stored values known to be wrong. Written on the main
// thread; read from any thread (the cache is locked).
//
// In imaging mode a stored value is wrong unless it begins with "ryx-", but the daemon's own
// generator makes none such: the value it generated for this machine (recorded beside it) is
// kept all the same, so the fingerprint is the same at every read and across restarts, a
// random one too (for a machine without serial number or machine id) until it is cleared. A
// wrong value is said once, when it is replaced.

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

protected:
    // Another value of the same store, as text (empty when absent).
    QString storedValue(const QString& key);
    void setStoredValue(const QString& key, const QString& value);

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

    // The key beside the fingerprint that records the value this daemon generated last.
    static constexpr const char* kGeneratedKey = "ClientMachineFingerprintGenerated";

private:
    // Whether stored is the value this daemon generated for this machine.
    bool isOwnGenerated(const QString& stored);

    QMutex m_checkLock;
    // The value last found good and in which mode, so that it is not checked (nor said) again.
    QString m_checked;
    bool m_checkedImaging = false;
};

} // namespace HX
