#include "support/ProcessState.h"

#include "admin/ComponentFieldTypeOperators.h"
#include "admin/InventoryReportMetadata.h"
#include "core/foundation/FileSystem.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/InstallPaths.h"
#include "core/foundation/Logger.h"
#include "core/foundation/MachineIdentity.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/Utilities.h"
#include "core/http/NetworkManager.h"
#include "core/http/NetworkReplyWrapper.h"
#include "core/inventory/HardwareInfo.h"
#include "core/inventory/LoggedOnUsers.h"
#include "core/platform/AccountDatabase.h"
#include "core/platform/DirectoryServices.h"
#include "core/platform/FileAttributes.h"
#include "core/platform/KernelQueries.h"
#include "core/platform/OSVersion.h"
#include "core/platform/PlatformServices.h"
#include "core/relay/SslServer.h"
#include "core/platform/ProcessHelpers.h"
#include "core/services/monitoring/Controller.h"
#include "core/transport/Security.h"
#include "core/transport/ServingSideHooks.h"
#include "core/transport/SocketMan.h"
#include "core/transport/SslSocket.h"
#include "model/ComponentClass.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMap>
#include <QNetworkProxyFactory>
#include <QSslConfiguration>

#include <cstdlib>

extern char** environ;

namespace hxtest {
namespace {

QMap<QByteArray, QByteArray> currentEnvironment()
{
    QMap<QByteArray, QByteArray> values;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const QByteArray text(*entry);
        const qsizetype equals = text.indexOf('=');
        if (equals > 0)
            values.insert(text.left(equals), text.mid(equals + 1));
    }
    return values;
}

QMap<QByteArray, QByteArray>& startingEnvironment()
{
    static QMap<QByteArray, QByteArray> values;
    return values;
}

struct ApplicationNames {
    QString organization;
    QString domain;
    QString application;
    QString version;
    bool systemProxies = false;
    QSslConfiguration tls;
};

ApplicationNames& startingNames()
{
    static ApplicationNames names;
    return names;
}

void restoreEnvironment()
{
    const QMap<QByteArray, QByteArray>& wanted = startingEnvironment();
    const QMap<QByteArray, QByteArray> now = currentEnvironment();
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (!wanted.contains(it.key()))
            ::unsetenv(it.key().constData());
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        if (now.value(it.key()) != it.value() || !now.contains(it.key()))
            ::setenv(it.key().constData(), it.value().constData(), 1);
}

} // namespace

namespace {
bool s_keep = false;
}

void keepProcessStateAfterThisTest()
{
    s_keep = true;
}

bool takeKeepProcessState()
{
    const bool keep = s_keep;
    s_keep = false;
    return keep;
}

void rememberStartingEnvironment()
{
    startingEnvironment() = currentEnvironment();
    startingNames() = {QCoreApplication::organizationName(), QCoreApplication::organizationDomain(),
                       QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                       QNetworkProxyFactory::usesSystemConfiguration(), QSslConfiguration::defaultConfiguration()};
}

void resetProcessState()
{
    // Objects a test scheduled for deletion go now, not in some later test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    restoreEnvironment();
    const ApplicationNames& names = startingNames();
    QCoreApplication::setOrganizationName(names.organization);
    QCoreApplication::setOrganizationDomain(names.domain);
    QCoreApplication::setApplicationName(names.application);
    QCoreApplication::setApplicationVersion(names.version);

    // Whatever a test installed and forgot.
    HX::installPlatformServices(nullptr);
    HX::installDirectoryServices(nullptr);
    HX::installKernelQueries(nullptr);
    HX::installAccountDatabase(nullptr);
    HX::installFileAttributes(nullptr);
    HX::Utilities::removeProcessExecutorMock();
    HX::installServingSideHooks({});

    // Clock, layout and logger.
    setUnitTestCurrentTime(0);
    HX::setSourceTreeLayoutForTests(std::nullopt);
    dlog_reset_for_tests();

    releasePidFileForTests();

    // Values read once per process.
    OSVersion::singleton_version = OSVersion();
    forgetMachineSerialNumberForTests();
    HX::forgetCpuNameForTests();
    HX::FileSystem::forgetWebServerAccountForTests();
    HX::LoggedOnUsers::forgetGuiLoginsForTests();

    // Tables and registries filled from server documents.
    ComponentFieldTypeOperators::clearForTests();
    ComponentClass::setAllFromVariant({});
    InventoryReportMetadata::ms_reports.clear();

    // Network: proxies, delays, the revocation state, socket ids, metrics.
    QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
    if (startingNames().systemProxies)
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    NetworkManager::restartStoppedSingletonForTests();
    NetworkPrivate::NetworkReplyWrapper::setRetryDelayMs(1000);
    HX::SslSocket::QAsetStaleTimerPeriods(5000, 60000);
    HX::SocketMan::QAsetUsesSocketsInTests(false);
    QSslConfiguration::setDefaultConfiguration(startingNames().tls);
    Security::resetForTests();
    HX::HXSingleton<HX::SslServer>::instance()->resetForTests();
    HX::SslSocket::restartIdsForTests();
    Monitoring::Controller::resetForTests();
}

} // namespace hxtest
