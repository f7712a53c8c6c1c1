#pragma once
// The process-wide client of the management server's web service (one instance, through
// HX::HXSingleton<HX::DjangoService>::instance()).
//
// Until the HTTP transport is in place the calls cannot reach the server: each returns a
// reply whose error text says so, which every caller treats as a failed exchange.

#include "core/http/NetworkReply.h"

#include <QObject>
#include <QString>

namespace HX {

class DjangoService : public QObject {
    Q_OBJECT
public:
    DjangoService();
    ~DjangoService() override;

    // Blocking GET of "api/get-package-hashes?platform=%1&app=%2"; the reply whatever the
    // outcome. A successful reply's JSON object holds the trusted MD5 texts under "hashes".
    NetworkReply blockingGetPackageHashes(const QString& platform, const QString& application);
};

} // namespace HX
