#include "QtClient/status/BonjourServiceRegister.h"

#include "core/platform/DnsServiceDiscovery.h"

#include <QSocketNotifier>

namespace HX {

struct BonjourServiceRegister::Private {
    DnsServiceDiscovery* discovery = nullptr; // the one that made ref
    DnsServiceDiscovery::Handle ref = nullptr;
    BonjourRecord registered;
};

BonjourServiceRegister::BonjourServiceRegister(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
}

BonjourServiceRegister::~BonjourServiceRegister()
{
    if (d->ref)
        d->discovery->deallocate(d->ref);
}

void BonjourServiceRegister::registerService(const BonjourRecord& record, quint16 port)
{
    if (d->ref)
        return;
    Private* priv = d.get();
    DnsServiceDiscovery& discovery = dnsServiceDiscovery();
    DnsServiceDiscovery::Handle ref = nullptr;
    const int error = discovery.registerService(
        record.serviceName.toUtf8(), record.registeredType.toUtf8(), record.replyDomain.toUtf8(), port,
        [priv](int errorCode, const QString& name, const QString& type, const QString& domain) {
            if (errorCode != 0)
                return;
            priv->registered = BonjourRecord{name, type, domain};
        },
        &ref);
    if (error != 0 || !ref)
        return;
    d->discovery = &discovery;
    d->ref = ref;
    const int fd = discovery.socketDescriptor(ref);
    if (fd < 0)
        return;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &BonjourServiceRegister::readyRead);
}

void BonjourServiceRegister::registerService(const QString& name, const QString& type, const QString& domain,
                                             quint16 port)
{
    registerService(BonjourRecord{name, type, domain}, port);
}

void BonjourServiceRegister::registerService(const QString& name, const QString& type, quint16 port)
{
    registerService(BonjourRecord{name, type, QString()}, port);
}

void BonjourServiceRegister::registerService(const QString& type, quint16 port)
{
    registerService(BonjourRecord{QString(), type, QString()}, port);
}

BonjourRecord BonjourServiceRegister::registeredRecord() const
{
    return d->registered;
}

void BonjourServiceRegister::readyRead()
{
    if (d->ref)
        d->discovery->processResult(d->ref);
}

} // namespace HX
