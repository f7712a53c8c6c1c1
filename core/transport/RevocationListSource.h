#pragma once
// Where the revocation lists come from: the authentication service's address (for the default
// list URL) and a blocking GET without client certificate. Installed once at start-up through
// Security::setRevocationListSource; called from whichever thread refreshes the lists.

#include "core/http/NetworkReply.h"

#include <QNetworkRequest>
#include <QString>

class RevocationListSource {
public:
    virtual ~RevocationListSource();

    virtual QString authenticationHost() const = 0;
    virtual int authenticationPort() const = 0;
    // Sends the prepared GET and waits for the reply; the body stays in the reply.
    virtual NetworkReply blockingGet(const QNetworkRequest& request) = 0;
};
