#include "QtClient/server/HxcldCryptography.h"

#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"

#include <QFile>
#include <QMutexLocker>

#include <stdexcept>

HxcldCryptography::HxcldCryptography()
    : HxcldCryptography(keyPath())
{
}

HxcldCryptography::HxcldCryptography(const QString& derKeyPath)
{
    QFile file(derKeyPath);
    // An unreadable file gets the same error as a damaged one: no key either way.
    const QByteArray der = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    m_cryptography.initWithDER(der);
}

QString HxcldCryptography::keyPath()
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    QMutexLocker lock(&HX::PrefManager::configLock());
    return prefs->localCachePrivateKeyPath;
}
