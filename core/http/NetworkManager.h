#pragma once
// The process-wide HTTP(S) transport. A caller on any thread hands it a request, a verb, a body
// and, for downloads, a sink; the transport stamps the headers every request carries and passes
// the exchange to the network thread, whose worker owns one access manager per client
// certificate. The record comes back as a queued callback or as the result of a blocking verb
// (the calling thread waits without processing events, checking the shutdown flag every second).

#include "core/http/NetworkReply.h"
#include "core/http/NetworkReplyWrapper.h"
#include "core/http/SharedHttpData.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QNetworkCookie>
#include <QNetworkRequest>
#include <QObject>

#include <functional>
#include <memory>

namespace NetworkPrivate {
class NetworkManagerThread;
}

class NetworkManager : public QObject {
    Q_OBJECT
public:
    NetworkManager();
    ~NetworkManager() override;

    static inline const QByteArray AdminKeyHeader = "HXAdminId";
    static inline const QByteArray AdminNameHeader = "HXAdminName";
    static inline const QByteArray AdminAcceptLanguageHeader = "accept-language";
    static inline const QString AdminAcceptLanguageValue = QStringLiteral("en,*");
    static inline const QByteArray HalvexUIHeader = "Halvex-UI";
    static inline const QByteArray HalvexUIValue = "Corvane";
    static inline const QByteArray OsTypeHeader = "Os-Type";
    static inline const QByteArray PlatformHeader = "Platform";
    static constexpr int kDefaultTransferTimeoutMs = 900000;

    // The test instance when one is set, else the singleton.
    static NetworkManager* instance();
    static void setQAInstance(NetworkManager* manager);

    // Stamps one exchange and hands it to the network thread. When nothing can be sent (the
    // network thread has stopped) or a blocking wait is cancelled at shutdown, the record says
    // so: error OperationCanceledError, status -5 and an error text.
    virtual NetworkReply operateImpl(const QNetworkRequest& request, const QByteArray& verb,
                                     NetworkPrivate::NetworkReplyWrapper* exchange, bool blocking);

    // Stops the network thread; later verbs send nothing.
    void clean();
    // Tests only, main thread: a process-wide manager whose thread was stopped (the
    // application quit) gets a new one; nothing happens when there is no such manager.
    static void restartStoppedSingletonForTests();
    static void appTerminated();

    static NetworkReply blockingGet(const QNetworkRequest& request, std::shared_ptr<QIODevice> sink = {});
    static NetworkReply blockingPost(const QNetworkRequest& request, const QByteArray& body);
    static NetworkReply blockingPut(const QNetworkRequest& request, const QByteArray& body);
    static NetworkReply blockingDelete(const QNetworkRequest& request);
    static NetworkReply blockingPatch(const QNetworkRequest& request, const QByteArray& body);

    // Asynchronous verbs: the callback (a member function of the receiver taking
    // const NetworkReply&, or a std::function of that form) runs queued in the receiver's
    // thread, and not at all when the receiver is destroyed first.
    template <typename Receiver, typename Callback>
    static void get(const QNetworkRequest& request, Receiver* receiver, Callback callback,
                    std::shared_ptr<QIODevice> sink = {})
    {
        operate(request, "GET", receiver, callback, SharedHttpData(), false, std::move(sink));
    }
    template <typename Receiver, typename Callback>
    static void post(const QNetworkRequest& request, Receiver* receiver, Callback callback, const SharedHttpData& body)
    {
        operate(request, "POST", receiver, callback, body, false, {});
    }
    template <typename Receiver, typename Callback>
    static void put(const QNetworkRequest& request, Receiver* receiver, Callback callback, const SharedHttpData& body)
    {
        operate(request, "PUT", receiver, callback, body, false, {});
    }
    template <typename Receiver, typename Callback>
    static void patch(const QNetworkRequest& request, Receiver* receiver, Callback callback, const SharedHttpData& body)
    {
        operate(request, "PATCH", receiver, callback, body, false, {});
    }
    template <typename Receiver, typename Callback>
    static NetworkReply operate(const QNetworkRequest& request, const QByteArray& verb, Receiver* receiver,
                                Callback callback, const SharedHttpData& body, bool blocking,
                                std::shared_ptr<QIODevice> sink)
    {
        auto* exchange = new NetworkPrivate::NetworkReplyWrapper(body, std::move(sink));
        if constexpr (std::is_member_function_pointer_v<Callback>) {
            QObject::connect(exchange, &NetworkPrivate::NetworkReplyWrapper::finished, receiver, callback);
        } else {
            std::function<void(const NetworkReply&)> function = callback;
            QObject::connect(exchange, &NetworkPrivate::NetworkReplyWrapper::finished, receiver,
                             [function](const NetworkReply& reply) { function(reply); });
        }
        QObject::connect(receiver, &QObject::destroyed, exchange,
                         &NetworkPrivate::NetworkReplyWrapper::clearNetworkReplyAndFinish);
        return instance()->operateImpl(request, verb, exchange, blocking);
    }

Q_SIGNALS:
    void sendCustomRequest(NetworkPrivate::NetworkReplyWrapper* exchange, const QNetworkRequest& request,
                           const QByteArray& verb);
    void signalUpdateCookies(const QString& oldHost, const QString& newHost);
    void signalSetCookies(const QList<QNetworkCookie>& cookies);

private:
    static NetworkReply blocking(const QNetworkRequest& request, const QByteArray& verb, const QByteArray& body,
                                 std::shared_ptr<QIODevice> sink);

    NetworkPrivate::NetworkManagerThread* thread = nullptr;
    QMutex mutex;
};
