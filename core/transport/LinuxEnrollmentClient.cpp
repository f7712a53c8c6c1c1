#include "core/transport/LinuxEnrollmentClient.h"

#include "core/foundation/HXSingleton.h"
#include "core/http/DjangoService.h"

LinuxEnrollmentClient::LinuxEnrollmentClient()
    : DjangoRestClient(QString(), 0, QString(), PeerVerificationAuto)
{
    HX::DjangoService* service = HX::HXSingleton<HX::DjangoService>::instance();
    connect(
        service, &HX::DjangoService::configurationChanged, this,
        [this, service]() { configure(service->host(), service->port(), service->sharedSecret(), false); },
        Qt::DirectConnection);
}

LinuxEnrollmentClient::~LinuxEnrollmentClient() = default;

LinuxEnrollmentClient* LinuxEnrollmentClient::instance()
{
    return HX::HXSingleton<LinuxEnrollmentClient>::instance();
}

NetworkReply LinuxEnrollmentClient::blockingSendClientEnrollmentRequest(const QVariantMap& body)
{
    return blockingPost(QStringLiteral("linux/enrol"), QVariant(body), AdminInfo());
}
