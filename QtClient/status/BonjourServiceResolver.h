#pragma once
// Turns an announced DNS-SD service into a host and port, one resolution at a time:
// idle -> resolving -> host lookup -> idle. Every error also ends the resolution. Lives in the
// thread that owns it; nothing in the daemon creates one today.

#include "QtClient/status/BonjourServiceRegister.h"

#include "core/platform/DnsServiceDiscovery.h"

#include <QHostInfo>
#include <QObject>

class QSocketNotifier;

namespace HX {

class BonjourServiceResolver : public QObject {
    Q_OBJECT
public:
    explicit BonjourServiceResolver(QObject* parent = nullptr);
    ~BonjourServiceResolver() override;

    void resolveBonjourRecord(const BonjourRecord& record);
    // Called from the system's resolve answer.
    void handleResolveReply(int errorCode, const char* hostTarget, quint16 port, quint16 txtLen,
                            const uchar* txtRecord);

Q_SIGNALS:
    void bonjourResolverReady();
    void bonjourTXTRecordResolved(quint16 txtRecordLen, const uchar* pTxtRecord);
    void bonjourRecordResolved(const QHostInfo& hostInfo, int port);
    void error(int);

public Q_SLOTS:
    void bonjourSocketReadyRead();
    void slotFinishConnect(const QHostInfo& hostInfo);
    void cleanupResolve();

private:
    DnsServiceDiscovery* m_discovery = nullptr; // the one that made m_ref
    DnsServiceDiscovery::Handle m_ref = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    int m_port = -1;
    int m_lookupId = 0;
};

} // namespace HX
