#include "core/startup/Startup.h"

#include "admin/HashTaggedJsonQuery.h"
#include "admin/smartgroup/SmartGroupRegistrars.h"
#include "core/foundation/FilesetStatusValue.h"
#include "core/foundation/KDByteSize.h"
#include "core/foundation/KDHertz.h"
#include "core/foundation/Logger.h"
#include "core/foundation/RebootOption.h"
#include "core/foundation/TimespanField.h"
#include "core/foundation/ucgid_t.h"
#include "core/messaging/Message.h"
#include "core/services/MobileProfile.h"
#include "core/services/PolicyPayloadRegistrars.h"
#include "core/transport/CertificateFunctions.h"
#include "core/transport/DistrustedCaCertificates.h"

#include <QList>
#include <QMetaType>
#include <QNetworkProxyFactory>
#include <QSslConfiguration>
#include <QVariant>

#include <nats/nats.h>

#include <functional>
#include <unordered_set>

namespace {

void registerMetaTypes()
{
    qRegisterMetaType<QList<ucgid_t>>();
    qRegisterMetaType<HashTaggedJsonQuery>();
    qRegisterMetaType<std::unordered_set<HashTaggedJsonQuery>>();
    if (!QMetaType::hasRegisteredConverterFunction<QList<ucgid_t>, QList<QVariant>>()) {
        QMetaType::registerConverter<QList<ucgid_t>, QList<QVariant>>([](const QList<ucgid_t>& ids) {
            QList<QVariant> values;
            values.reserve(ids.size());
            for (const ucgid_t& id : ids)
                values.append(id.toVariant());
            return values;
        });
    }
    qRegisterMetaType<KDByteSize>();
    if (!QMetaType::hasRegisteredConverterFunction<KDByteSize, QString>())
        QMetaType::registerConverter<KDByteSize, QString>(&KDByteSize::toString);
    qRegisterMetaType<KDHertz>();
    if (!QMetaType::hasRegisteredConverterFunction<KDHertz, QString>())
        QMetaType::registerConverter<KDHertz, QString>(&KDHertz::toString);
    qRegisterMetaType<TimespanField>();
    if (!QMetaType::hasRegisteredConverterFunction<TimespanField, QString>())
        QMetaType::registerConverter<TimespanField, QString>(&TimespanField::toString);
    qRegisterMetaType<std::function<void()>>("Action");
    qRegisterMetaType<msg::Message>();
    qRegisterMetaType<QByteArray>("msg::Subject");
    qRegisterMetaType<ucgid_t>("ucgid_t");
    qRegisterMetaType<FilesetStatusValue>("FilesetStatusValue");
    qRegisterMetaType<RebootOption>("RebootOption");
    // The smart-group registrars ran during static initialisation; this keeps them linked in.
    registerSmartGroupKinds();
    // Likewise the policy payload registrars.
    registerPolicyPayloads();
}

void installDefaultTlsConfiguration(QSslSocket::PeerVerifyMode verifyMode)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(verifyMode);
    configuration.setSslOption(QSsl::SslOptionDisableEmptyFragments, true);
    configuration.setSslOption(QSsl::SslOptionDisableCompression, true);

    // On Linux Qt loads the system roots on demand, so the default list may be empty here;
    // the filter must see the roots that verification would use.
    QList<QSslCertificate> authorities = configuration.caCertificates();
    if (authorities.isEmpty())
        authorities = QSslConfiguration::systemCaCertificates();
    const QList<QSslCertificate> trusted = HX::withoutDistrustedCaCertificates(authorities);
    // Setting a list also ends on-demand loading, which would bring the removed roots back.
    if (trusted.size() < authorities.size())
        configuration.setCaCertificates(trusted);

    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace

void initMetaTypesAndNetworkLayer(bool installMessageHandler, QSslSocket::PeerVerifyMode verifyMode)
{
    if (installMessageHandler)
        qInstallMessageHandler(qtMsgHandler);
    registerMetaTypes();
    HX::installCmsRemover(&HX::removeCMSIfSigned);
    installDefaultTlsConfiguration(verifyMode);
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    nats_Open(-1);
}
