/*
 * Fetches the recovery key from the web service, keeps it encrypted on disk and turns it into a
 * password property list on request. A fetch runs through onFetched into encryptAndStoreData; a
 * load goes the other way, from ciphertext to JSON to the prk entry. The two paths share no member
 * state and meet only in the ini file, so a load sees what the last successful store left there.
 */
#include "QtClient/policies/PersonalRecoveryKeyManager.h"

#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/server/HxcldCryptography.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/server/SymmetricHxcldCryptography.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/Logger.h"
#include "core/foundation/PListDocument.h"
#include "core/http/DjangoService.h"
#include "core/http/NetworkManager.h"

#include <QFile>
#include <QSettings>

#include <stdexcept>

namespace {

const QString kValueKey = QStringLiteral("personal_recovery_key");

} // namespace

PersonalRecoveryKeyManager::PersonalRecoveryKeyManager(QObject* parent)
    : QObject(parent)
{
}

void PersonalRecoveryKeyManager::fetchPersonalRecoveryKey()
{
    const QString fingerprint = HX::HXSingleton<HX::ClientFingerprint>::instance()->getMachineFingerprint();
    // The shared secret is the same on every device: the device's own certificate, when it
    // has one, lets the server tell which device asks for the key.
    const CertAndPKey identity = HX::HXSingleton<ClientSecurity>::instance()->getCertificate();
    const QNetworkRequest request = HX::HXSingleton<HX::DjangoService>::instance()->request(
        HX::DjangoService::personalRecoveryKeyPath(fingerprint), QByteArray(), identity);
    NetworkManager::operate(request, "GET", this, &PersonalRecoveryKeyManager::onFetched, SharedHttpData(), false, {});
}

void PersonalRecoveryKeyManager::onFetched(const NetworkReply& reply)
{
    if (reply.errorString.isEmpty()) {
        encryptAndStoreData(reply.json);
        return;
    }
    // A 404 passes without a log line. Any error, this one included, leaves the value stored
    // earlier in place.
    if (reply.status != 404)
        LOG_FATAL("[fetchPersonalRecoveryKey] Error loading PRK for the device: %1", reply.errorMessage());
}

void PersonalRecoveryKeyManager::encryptAndStoreData(const QVariant& data) const
{
    const QString path = HX::PathTool::getPersonalRecoveryKeyPath();
    try {
        // Encrypted before the file is opened, so a failure here leaves the old value as it was.
        const QByteArray cipher =
            HX::HXSingleton<SymmetricHxcldCryptography>::instance()->encrypt(jsonSerialize(data));
        QSettings store(path, QSettings::IniFormat);
        store.setValue(kValueKey, cipher);
        // setValue reports no error and may write later. The sync forces the write so that status
        // can tell how it went, and the throw below sends a failed write to the same log line as a
        // failed encryption.
        store.sync();
        if (store.status() != QSettings::NoError)
            throw std::runtime_error(qstr("cannot write %1", path).toStdString());
        // Ciphertext only, but still nobody else's to read.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        LOG_INFO("[%1] New Personal Recovery Key data stored in %2", "encryptAndStoreData", store.fileName());
    } catch (const std::exception& error) {
        LOG_FATAL("[%1] Error storing personal recovery key: %2", "encryptAndStoreData", QString::fromUtf8(error.what()));
    }
}

QVariant PersonalRecoveryKeyManager::loadAndDecryptData() const
{
    const QSettings store(HX::PathTool::getPersonalRecoveryKeyPath(), QSettings::IniFormat);
    const QByteArray cipher = store.value(kValueKey).toByteArray();
    // A missing file or entry also reads as empty. That means no key is stored, not an error, so
    // nothing is logged.
    if (cipher.isEmpty())
        return QVariant();
    try {
        // The inner try swallows a std::runtime_error from the symmetric key so that the RSA key
        // gets its turn, as it also does when the result is not JSON. Other exceptions skip the
        // RSA attempt and go straight to the outer handler, which logs them.
        try {
            // AES-CBC with the wrong key now and then unpads cleanly into noise: only JSON counts.
            const QVariant value =
                jsonParse(HX::HXSingleton<SymmetricHxcldCryptography>::instance()->decrypt(cipher));
            if (value.isValid())
                return value;
        } catch (const std::runtime_error&) {
        }
        return jsonParse(HX::HXSingleton<HxcldCryptography>::instance()->decrypt(cipher));
    } catch (const std::exception& error) {
        LOG_FATAL("[%1] Error loading personal recovery key: %2", "loadAndDecryptData", QString::fromUtf8(error.what()));
    }
    return QVariant();
}

QByteArray PersonalRecoveryKeyManager::passwordPlist(const QVariant& data)
{
    // Anything but a map, or a map without prk, becomes an empty string and so an empty result. A
    // map with prk "ABCD" yields a list whose Password is "ABCD".
    const QString prk = data.typeId() == QMetaType::QVariantMap ? data.toMap().value(QStringLiteral("prk")).toString()
                                                                : QString();
    if (prk.isEmpty())
        return QByteArray();
    return PListDocument(QVariantMap{{QStringLiteral("Password"), prk}}).toData(false);
}

QByteArray PersonalRecoveryKeyManager::loadPersonalRecoveryKey() const
{
    return passwordPlist(loadAndDecryptData());
}
