#pragma once
// Lives in the network thread: one access manager per client certificate (requests without
// one share the entry of the null certificate), and the cookies every new manager starts with.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkCookie>
#include <QNetworkRequest>
#include <QObject>
#include <QSslCertificate>

class QNetworkAccessManager;

namespace NetworkPrivate {

class NetworkReplyWrapper;

class NetworkManagerWorker : public QObject {
    Q_OBJECT
public:
    NetworkManagerWorker();
    ~NetworkManagerWorker() override;

    QNetworkAccessManager* manager(const QNetworkRequest& request);
    int managerCount() const { return managers.size(); }

public Q_SLOTS:
    void sendRequest(NetworkPrivate::NetworkReplyWrapper* exchange, const QNetworkRequest& request,
                     const QByteArray& verb);
    void updateCookies(const QString& oldHost, const QString& newHost);
    void setCookies(const QList<QNetworkCookie>& cookies);

private:
    QHash<QSslCertificate, QNetworkAccessManager*> managers;
    QList<QNetworkCookie> seedCookies;
};

} // namespace NetworkPrivate
