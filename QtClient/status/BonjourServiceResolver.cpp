#include "QtClient/status/BonjourServiceResolver.h"

#include <QSocketNotifier>
#include <QtEndian>

namespace HX {

BonjourServiceResolver::BonjourServiceResolver(QObject* parent)
    : QObject(parent)
{
    connect(this, &BonjourServiceResolver::error, this, &BonjourServiceResolver::cleanupResolve,
            Qt::QueuedConnection);
}

BonjourServiceResolver::~BonjourServiceResolver()
{
    cleanupResolve();
}

void BonjourServiceResolver::resolveBonjourRecord(const BonjourRecord& record)
{
    if (m_ref) {
        qWarning("resolve in process, aborting");
        return;
    }
    DnsServiceDiscovery& discovery = dnsServiceDiscovery();
    DnsServiceDiscovery::Handle ref = nullptr;
    const int code = discovery.resolve(
        record.serviceName.toLocal8Bit(), record.registeredType.toLocal8Bit(), record.replyDomain.toLocal8Bit(),
        [this](int errorCode, const char* host, quint16 port, quint16 txtLen, const uchar* txt) {
            handleResolveReply(errorCode, host, port, txtLen, txt);
        },
        &ref);
    if (code != 0 || !ref) {
        Q_EMIT error(code != 0 ? code : DnsServiceDiscovery::kBadReference);
        return;
    }
    m_discovery = &discovery;
    m_ref = ref;
    const int fd = discovery.socketDescriptor(ref);
    if (fd < 0) {
        Q_EMIT error(DnsServiceDiscovery::kBadReference);
        return;
    }
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &BonjourServiceResolver::bonjourSocketReadyRead);
}

void BonjourServiceResolver::bonjourSocketReadyRead()
{
    if (!m_ref)
        return;
    const int code = m_discovery->processResult(m_ref);
    if (code != 0)
        Q_EMIT error(code);
}

void BonjourServiceResolver::handleResolveReply(int errorCode, const char* hostTarget, quint16 port, quint16 txtLen,
                                                const uchar* txtRecord)
{
    if (m_port != -1 || !m_ref)
        return;
    if (errorCode != 0) {
        Q_EMIT error(errorCode);
        return;
    }
    Q_EMIT bonjourTXTRecordResolved(txtLen, txtRecord);
    m_port = qFromBigEndian(port);
    m_lookupId = QHostInfo::lookupHost(QString::fromUtf8(hostTarget), this, [this](const QHostInfo& info) {
        m_lookupId = 0;
        slotFinishConnect(info);
    });
}

void BonjourServiceResolver::slotFinishConnect(const QHostInfo& hostInfo)
{
    if (hostInfo.error() != QHostInfo::NoError)
        Q_EMIT error(3);
    else
        Q_EMIT bonjourRecordResolved(hostInfo, m_port);
    cleanupResolve();
    Q_EMIT bonjourResolverReady();
}

void BonjourServiceResolver::cleanupResolve()
{
    if (m_ref) {
        m_discovery->deallocate(m_ref);
        m_ref = nullptr;
    }
    m_port = -1;
    delete m_notifier;
    m_notifier = nullptr;
    if (m_lookupId != 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = 0;
    }
}

} // namespace HX
