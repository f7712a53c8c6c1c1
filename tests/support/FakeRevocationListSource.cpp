/*
 * Serves canned replies by URL and logs each request under the same mutex, so no network is
 * touched. serve() and fail() fill one table, where the last call for a URL wins.
 */
#include "support/FakeRevocationListSource.h"

namespace hxtest {

NetworkReply FakeRevocationListSource::blockingGet(const QNetworkRequest& request)
{
    QMutexLocker lock(&mutex_);
    requests_.append(request);
    const QString url = request.url().toString();
    // The match is on the whole URL string, so a different query or port counts as unknown.
    // Scripted failures are found here too.
    if (replies_.contains(url))
        return replies_.value(url);
    NetworkReply reply;
    // A URL that was never scripted reads like a failed host lookup, with an empty body.
    reply.errorString = QStringLiteral("Host %1 not found").arg(request.url().host());
    return reply;
}

QString FakeRevocationListSource::defaultUrl() const
{
    return QStringLiteral("https://%1:%2/crl/ca_for_clients.crl").arg(host_).arg(port_);
}

void FakeRevocationListSource::serve(const QString& url, const QByteArray& body)
{
    QMutexLocker lock(&mutex_);
    NetworkReply reply;
    reply.body = body;
    replies_.insert(url, reply);
}

void FakeRevocationListSource::fail(const QString& url, const QString& error)
{
    QMutexLocker lock(&mutex_);
    NetworkReply reply;
    reply.errorString = error;
    reply.errorDetail = QStringLiteral("detail");
    replies_.insert(url, reply);
}

QList<QNetworkRequest> FakeRevocationListSource::requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

QStringList FakeRevocationListSource::requestedUrls() const
{
    QMutexLocker lock(&mutex_);
    QStringList urls;
    for (const QNetworkRequest& request : requests_)
        urls << request.url().toString();
    return urls;
}

} // namespace hxtest
