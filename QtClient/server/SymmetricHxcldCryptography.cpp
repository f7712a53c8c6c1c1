/*
 * Loads the AES key file during construction, from the configured path unless the caller names
 * one.
 */
#include "QtClient/server/SymmetricHxcldCryptography.h"

#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"

#include <QMutexLocker>

SymmetricHxcldCryptography::SymmetricHxcldCryptography()
    : SymmetricHxcldCryptography(keyPath())
{
}

SymmetricHxcldCryptography::SymmetricHxcldCryptography(const QString& keyFilePath)
{
    m_cryptography.initWithAES(keyFilePath);
}

QString SymmetricHxcldCryptography::keyPath()
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    // Held until the returned copy is made, so writers taking the same lock cannot change the path
    // midway.
    QMutexLocker lock(&HX::PrefManager::configLock());
    return prefs->localCacheSymmetricKeyPath;
}
