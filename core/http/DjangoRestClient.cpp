/*
 * Holds the address and secret of one web service, announces changes to them and tracks whether
 * the service answers. configure is the central entry: it stores the values, emits
 * configurationChanged, resets the status, and then either starts a check or stops the timer. A
 * check is a loop of request, slotCheckOnline and timer, each step starting the next. A bound
 * client runs no check of its own on binding but takes status and configuration from the other
 * client's signals.
 */
#include "core/http/DjangoRestClient.h"

#include "core/foundation/GpbMetaTypes.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/qstr.h"
#include "core/http/DjangoService.h"

#include <QTimerEvent>

DjangoRestClient::DjangoRestClient(const QString& host, int port, const QString& pathPrefix,
                                   PeerVerification verification)
    : RestClient(host, port, pathPrefix, verification)
{
    register_gpb_server_meta_types();
    // The queued connection makes the stop run in this object's own thread, as a QBasicTimer
    // requires, even when configure is called from another thread.
    connect(this, &DjangoRestClient::stopTimerLater, this, &DjangoRestClient::slotStopTimer, Qt::QueuedConnection);
}

DjangoRestClient::~DjangoRestClient() = default;

gpb_server::DjangoServerData DjangoRestClient::configuration() const
{
    gpb_server::DjangoServerData data;
    data.set_host(host().toStdString());
    data.set_server_ssl_port(port());
    data.set_shared_secret(sharedSecret().toStdString());
    return data;
}

void DjangoRestClient::setSharedSecret(const QString& secret)
{
    if (secret == sharedSecret())
        return;
    RestClient::setSharedSecret(secret);
    LOG_DEBUG("%1 shared secret changed.", getClassName(this));
    Q_EMIT configurationChanged(configuration());
}

void DjangoRestClient::configure(const QString& address, int srvport, const QString& secret, bool check)
{
    const bool changed = address != host() || srvport != port() || secret != sharedSecret();
    if (changed) {
        setHost(address);
        setPort(srvport);
        // The base setter is called directly because the override here would emit
        // configurationChanged itself; this way one signal covers all three values.
        RestClient::setSharedSecret(secret);
        LOG_DEBUG("%1 configuration changed to %2:%3", getClassName(this), address, srvport);
        Q_EMIT configurationChanged(configuration());
        online = false;
        Q_EMIT statusChanged(false);
    }
    if (check)
        checkOnline();
    else
        Q_EMIT stopTimerLater();
}

void DjangoRestClient::configure(const gpb_server::DjangoServerData& settings, bool checkOnline)
{
    configure(QString::fromStdString(settings.host()), int(settings.server_ssl_port()),
              QString::fromStdString(settings.shared_secret()), checkOnline);
}

void DjangoRestClient::configure(const gpb_server::Preferences& prefs, bool checkOnline)
{
    configure(prefs.has_inventorysettings() ? prefs.inventorysettings() : gpb_server::DjangoServerData(), checkOnline);
}

void DjangoRestClient::checkOnline()
{
    // No request means no reply, and it is the reply that restarts the timer, so an empty host
    // ends the check loop.
    if (host().isEmpty())
        return;
    get("check_online/", this, &DjangoRestClient::slotCheckOnline);
}

void DjangoRestClient::slotCheckOnline(const NetworkReply& reply)
{
    const bool old = online;
    const bool failed = !reply.errorString.isEmpty();
    if (failed && dlog_level_enabled(int(LogLevel::INFO)))
        LOG_INFO("%1::%2 status code %3 %4 (old status %5)", getClassName(this), "slotCheckOnline", reply.status,
                 reply.errorMessage(), old ? 1 : 0);
    // While offline, each reply is applied at once. While online, one reply is passed over and the
    // next applied: after going online, two failing replies in a row set skipNext first and then
    // switch to offline.
    if (!old || skipNext) {
        skipNext = false;
        online = !failed;
        m_serverCertificate = reply.peerCertificate;
        if (!online)
            m_lastError = reply.errorMessage();
        if (online != old) {
            Q_EMIT statusChanged(online);
            if (online)
                runIfOnline();
        }
    } else {
        skipNext = true;
    }
    // The interval counts from the reply, not from the request, so a slow answer does not let
    // timed checks pile up.
    timer.start(checkInterval, Qt::CoarseTimer, this);
}

void DjangoRestClient::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timer.timerId()) {
        // A QBasicTimer repeats until stopped; the next start comes from slotCheckOnline.
        timer.stop();
        checkOnline();
        return;
    }
    RestClient::timerEvent(event);
}

void DjangoRestClient::slotStopTimer()
{
    timer.stop();
}

void DjangoRestClient::bindToDjangoRestClient(DjangoRestClient* other)
{
    connect(other, &DjangoRestClient::statusChanged, this, &DjangoRestClient::slotBoundServiceIsOnline);
    online = other->online;
    configure(other->configuration(), false);
    connect(other, &DjangoRestClient::configurationChanged, this,
            [this](const gpb_server::DjangoServerData& settings) { configure(settings, false); });
}

void DjangoRestClient::followWebServiceConfiguration()
{
    HX::DjangoService* service = HX::HXSingleton<HX::DjangoService>::instance();
    // The direct connection runs configure in the thread that emits the signal, which is why the
    // timer is stopped there only through a queued signal.
    connect(
        service, &HX::DjangoService::configurationChanged, this,
        [this, service]() { configure(service->host(), service->port(), service->sharedSecret(), false); },
        Qt::DirectConnection);
}

void DjangoRestClient::slotBoundServiceIsOnline(bool value)
{
    // A bound client has often gone offline already through configurationChanged, which the other
    // client emits before statusChanged(false); this test keeps the status from being announced
    // twice.
    if (value == online)
        return;
    online = value;
    Q_EMIT statusChanged(value);
}

QVariant DjangoRestClient::withoutNulCharacters(QVariant value)
{
    const QChar nul(u'\0');
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QVariantMap cleaned;
        QList<QPair<QString, QVariant>> renamed;
        bool changed = false;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const QVariant clean = withoutNulCharacters(it.value());
            if (it.value().typeId() == QMetaType::QString && clean != it.value())
                changed = true;
            if (!it.key().contains(nul)) {
                cleaned.insert(it.key(), clean);
            } else {
                renamed.append({QString(it.key()).remove(nul), clean});
                changed = true;
            }
        }
        // Renamed entries go in last so that a key that was clean from the start wins over one
        // that becomes equal to it. With "a" and "a" plus U+0000, the value under "a" stays.
        for (const auto& entry : renamed) {
            if (!cleaned.contains(entry.first))
                cleaned.insert(entry.first, entry.second);
        }
        // The hash no longer belongs to the altered content, so it is dropped from this map.
        if (changed)
            cleaned.remove(QStringLiteral("unique_hash"));
        return cleaned;
    }
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant& element : list)
            element = withoutNulCharacters(element);
        return list;
    }
    case QMetaType::QString: {
        QString text = value.toString();
        if (text.contains(nul))
            return text.remove(nul);
        return value;
    }
    default:
        return value;
    }
}
