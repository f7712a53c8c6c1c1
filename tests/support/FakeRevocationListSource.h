#pragma once
// A revocation-list source that answers from a table of URLs and records what was asked.

#include "core/transport/RevocationListSource.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QNetworkRequest>
#include <QString>

namespace hxtest {

class FakeRevocationListSource : public RevocationListSource {
public:
    FakeRevocationListSource(const QString& host = QStringLiteral("auth.example"), int port = 20443)
        : host_(host), port_(port)
    {
    }

    QString authenticationHost() const override { return host_; }
    int authenticationPort() const override { return port_; }
    NetworkReply blockingGet(const QNetworkRequest& request) override;

    // The default URL of this source's host and port.
    QString defaultUrl() const;
    void serve(const QString& url, const QByteArray& body);
    void fail(const QString& url, const QString& error);

    QList<QNetworkRequest> requests() const;
    QStringList requestedUrls() const;

private:
    QString host_;
    int port_;
    mutable QMutex mutex_;
    QMap<QString, NetworkReply> replies_;
    QList<QNetworkRequest> requests_;
};

} // namespace hxtest
