/*
 * Sends the requests that arrive in the network thread and keeps the cookies of its access
 * managers in step. Each request is matched to an access manager by its client certificate, then
 * the reply is handed to the exchange, which follows it from there. The cookie slots act on the
 * jars that manager() installed.
 */
#include "core/http/NetworkManagerWorker.h"

#include "core/foundation/Logger.h"
#include "core/http/DownloadReply.h"
#include "core/http/NetworkReplyWrapper.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>

namespace NetworkPrivate {

namespace {

// The access manager's jar with its whole content readable and replaceable.
class CookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookies() const { return allCookies(); }
    void replaceAll(const QList<QNetworkCookie>& list) { setAllCookies(list); }
};

CookieJar* jarOf(QNetworkAccessManager* manager)
{
    // The cast holds because manager() gives each access manager it creates a CookieJar.
    return static_cast<CookieJar*>(manager->cookieJar());
}

} // namespace

NetworkManagerWorker::NetworkManagerWorker() = default;
NetworkManagerWorker::~NetworkManagerWorker() = default;

QNetworkAccessManager* NetworkManagerWorker::manager(const QNetworkRequest& request)
{
    const QSslCertificate key = request.sslConfiguration().localCertificate();
    if (QNetworkAccessManager* found = managers.value(key))
        return found;
    // Being a child of the worker, the access manager is deleted together with it.
    auto* created = new QNetworkAccessManager(this);
    auto* jar = new CookieJar(created);
    jar->replaceAll(seedCookies);
    created->setCookieJar(jar);
    managers.insert(key, created);
    return created;
}

void NetworkManagerWorker::sendRequest(NetworkReplyWrapper* exchange, const QNetworkRequest& request,
                                       const QByteArray& verb)
{
    LOG_TRACE("%1, _NetworkManagerWorker::sendRequest", reinterpret_cast<quintptr>(this));
    if (!NetworkReplyWrapper::namesAHost(request.url())) {
        // Ends the exchange here, before an access manager is looked up or created for it.
        exchange->finishUnsent(request);
        return;
    }
    QNetworkAccessManager* target = manager(request);
    if (!exchange->hasSink() || !DownloadReply::enabled()) {
        exchange->setReply(sendNAMCustomRequest(target, request, verb, exchange->body()));
        return;
    }
    // The mark travels with the request through every retry and redirect of the exchange.
    QNetworkRequest marked = request;
    marked.setAttribute(DownloadReply::kDownloadAttribute, true);
    exchange->setReply(sendNAMCustomRequest(target, marked, verb, exchange->body()));
}

void NetworkManagerWorker::updateCookies(const QString& oldHost, const QString& newHost)
{
    for (QNetworkAccessManager* manager : std::as_const(managers)) {
        CookieJar* jar = jarOf(manager);
        QList<QNetworkCookie> cookies = jar->cookies();
        for (QNetworkCookie& cookie : cookies) {
            // Hosts compare whole: for old host "old.example" a cookie of "Old.Example" moves,
            // while one of ".old.example", with its leading dot, keeps its domain.
            if (cookie.domain().isEmpty() || cookie.domain().compare(oldHost, Qt::CaseInsensitive) == 0)
                cookie.setDomain(newHost.toLower());
        }
        jar->replaceAll(cookies);
    }
}

void NetworkManagerWorker::setCookies(const QList<QNetworkCookie>& cookies)
{
    // Kept for access managers created later; the loop replaces the jars that exist already.
    seedCookies = cookies;
    for (QNetworkAccessManager* manager : std::as_const(managers))
        jarOf(manager)->replaceAll(cookies);
}

} // namespace NetworkPrivate
