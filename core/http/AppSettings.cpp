/*
 * Keeps the proxy credential list as one serialized protobuf value in the local settings and
 * installs the application-wide proxy factory from it. Both readers fetch the bytes with
 * storedBytes and hand them to parse, decrypting in between where needed, so bytes that do not
 * parse end as an empty list. Writing serializes, encrypts and then stores. setupProxies checks
 * the system proxy switch first, reads the stored list next and falls back to its argument last.
 */
#include "core/http/AppSettings.h"

#include "core/foundation/Logger.h"
#include "core/foundation/Utilities.h"
#include "core/http/DBEncryptionKey.h"
#include "core/http/SystemWideProxyFactory.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QString kUseSystemProxySettings = QStringLiteral("useSystemProxySettings");
const QString kProxyConfig = QStringLiteral("proxyConfig");

gpb_server::ProxyAuthentications parse(const QByteArray& bytes, bool* ok)
{
    gpb_server::ProxyAuthentications list;
    const bool parsed = list.ParseFromArray(bytes.constData(), int(bytes.size()));
    if (ok)
        *ok = parsed;
    // A failed parse can leave the fields read so far in the message; clearing it gives callers
    // either the whole list or an empty one.
    if (!parsed)
        list.Clear();
    return list;
}

QByteArray storedBytes()
{
    return AppSettings::settings()->value(kProxyConfig).toByteArray();
}

} // namespace

QString appName()
{
    const QString name = QCoreApplication::applicationName();
    if (!name.isEmpty())
        return name;
    // Without an application name the program path decides: "/opt/tool.bin" gives "tool", because
    // baseName stops at the first dot.
    const QStringList arguments = QCoreApplication::arguments();
    return arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).baseName();
}

std::unique_ptr<QSettings> AppSettings::settings()
{
    const QString application = appName();
    const auto scope = application == QLatin1String("duduvorid") ? QSettings::SystemScope : QSettings::UserScope;
    return HX::Utilities::localSettings(scope, QStringLiteral("halvex"), application);
}

bool AppSettings::useSystemProxySettings()
{
    return settings()->value(kUseSystemProxySettings, true).toBool();
}

void AppSettings::setupProxies(const gpb_server::ProxyAuthentications& credentials, bool encrypted)
{
    const bool useSystem = useSystemProxySettings();
    LOG_INFO("Network proxy will use system settings: %1", useSystem ? QStringLiteral("YES") : QStringLiteral("NO"));
    if (!useSystem)
        return;
    gpb_server::ProxyAuthentications list = readFromSettings(encrypted, nullptr);
    // A missing value and one that cannot be decoded both read as an empty list, so the given
    // credentials apply in either case.
    if (list.authentications_size() == 0)
        list = credentials;
    // Qt takes ownership and deletes the factory installed before.
    QNetworkProxyFactory::setApplicationProxyFactory(new SystemWideProxyFactory(list));
}

gpb_server::ProxyAuthentications AppSettings::readFromSettings(bool encrypted, bool* ok)
{
    const QByteArray bytes = storedBytes();
    if (encrypted)
        return parse(HX::decryptUsingDBEncryptionKey(bytes), ok);
    // A list stored unencrypted by an earlier installation.
    bool parsed = false;
    // Plain protobuf is tried first. Only when that fails are the same bytes decrypted, and ok
    // then reports the second parse.
    gpb_server::ProxyAuthentications list = parse(bytes, &parsed);
    if (parsed) {
        if (ok)
            *ok = true;
        return list;
    }
    return parse(HX::decryptUsingDBEncryptionKey(bytes), ok);
}

gpb_server::ProxyAuthentications AppSettings::readFromSettings(const QString& keyFile)
{
    return parse(HX::decryptUsingDBEncryptionKeyFile(keyFile, storedBytes()), nullptr);
}

void AppSettings::writeToSettings(const gpb_server::ProxyAuthentications& credentials, bool /*encrypted*/)
{
    const std::string wire = credentials.SerializeAsString();
    const auto store = settings();
    // A list with nothing set serializes to no bytes. It is handled before encryption because an
    // empty result there is taken as a failure.
    if (wire.empty()) {
        store->remove(kProxyConfig);
        return;
    }
    const QByteArray encrypted = HX::encryptUsingDBEncryptionKey(QByteArray::fromStdString(wire));
    if (encrypted.isEmpty()) {
        // Keep what was stored rather than replace it with nothing.
        LOG_WARN("[%1] Proxy credentials not stored: encryption failed", QStringLiteral("writeToSettings"));
        return;
    }
    store->setValue(kProxyConfig, encrypted);
}
