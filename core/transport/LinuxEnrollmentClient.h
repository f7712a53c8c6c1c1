#pragma once
// The process-wide client of the server's Linux enrollment endpoint, at the server root
// (HX::HXSingleton<LinuxEnrollmentClient>::instance()). Follows the web-service client's host,
// port and shared secret from its next change on.
//
// Endpoint: POST "linux/enrol", the enrollment request as JSON, no client certificate.

#include "core/http/DjangoRestClient.h"

#include <QVariantMap>

class LinuxEnrollmentClient : public DjangoRestClient {
    Q_OBJECT
public:
    LinuxEnrollmentClient();
    ~LinuxEnrollmentClient() override;

    static LinuxEnrollmentClient* instance();

    NetworkReply blockingSendClientEnrollmentRequest(const QVariantMap& body);
};
