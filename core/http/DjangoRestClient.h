#pragma once
// A REST client whose host, port and shared secret come from the server's records; announces
// every configuration change, can watch whether its service answers (the online check) and can
// follow another client or the web-service client.

#include "core/http/RestClient.h"

#include "halvex/hx_gpb/HXInventoryMessages.pb.h"
#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QBasicTimer>

class DjangoRestClient : public RestClient {
    Q_OBJECT
public:
    DjangoRestClient(const QString& host, int port, const QString& pathPrefix, PeerVerification verification);
    ~DjangoRestClient() override;

    gpb_server::DjangoServerData configuration() const;
    void setSharedSecret(const QString& secret) override;
    void bindToDjangoRestClient(DjangoRestClient* other);
    // The value with every U+0000 removed from its strings and keys; a map that changed loses
    // its "unique_hash".
    static QVariant withoutNulCharacters(QVariant value);

    bool isOnline() const { return online; }
    QString lastError() const { return m_lastError; }
    QSslCertificate serverCertificate() const { return m_serverCertificate; }
    void setCheckInterval(int milliseconds) { checkInterval = milliseconds; }

    virtual void runIfOnline() {}

Q_SIGNALS:
    void statusChanged(bool online);
    void configurationChanged(const gpb_server::DjangoServerData& settings);
    void stopTimerLater();

public Q_SLOTS:
    void configure(const QString& address, int srvport, const QString& secret, bool check);
    void configure(const gpb_server::DjangoServerData& settings, bool checkOnline = false);
    void configure(const gpb_server::Preferences& prefs, bool checkOnline = false);

protected:
    void timerEvent(QTimerEvent* event) override;
    // From now on every change of the web-service client's host, port or shared secret
    // (HX::HXSingleton<HX::DjangoService>) configures this client too, in the changing thread,
    // without an online check.
    void followWebServiceConfiguration();

private:
    void checkOnline();
    void slotCheckOnline(const NetworkReply& reply);
    void slotStopTimer();
    void slotBoundServiceIsOnline(bool value);

    bool online = false;
    QString m_lastError;
    QSslCertificate m_serverCertificate;
    QBasicTimer timer;
    bool skipNext = false;
    int checkInterval = 15000;
};
