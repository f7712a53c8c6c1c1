/*
 * Posts enrollment requests as JSON-style maps through the REST client it derives from. It is
 * constructed with empty connection settings, then set to follow the web-service configuration.
 */
#include "core/transport/LinuxEnrollmentClient.h"

#include "core/foundation/HXSingleton.h"

LinuxEnrollmentClient::LinuxEnrollmentClient()
    : DjangoRestClient(QString(), 0, QString(), PeerVerificationAuto)
{
    followWebServiceConfiguration();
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
