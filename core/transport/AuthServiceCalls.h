#pragma once
// The calls of the authentication service that the device identity makes, as the REST client
// offers them: each blocks until the exchange ends and returns the reply unjudged. Installed
// on the identity object; tests put a table-driven one in place.

#include "core/http/NetworkReply.h"
#include "core/transport/CertAndPKey.h"

#include <QByteArray>
#include <QSslKey>
#include <QString>

class AuthServiceCalls {
public:
    virtual ~AuthServiceCalls();

    virtual QString host() const = 0;
    virtual NetworkReply blockingGetCAForClientsCertificate() = 0;
    virtual NetworkReply blockingGetCertificate(const QString& commonName) = 0;
    virtual NetworkReply blockingFetchMatchingCertificate(const QString& commonName, const QByteArray& publicKeySha256) = 0;
    virtual NetworkReply blockingRenewCertificate(const CertAndPKey& current, const QSslKey& publicKey) = 0;
};
