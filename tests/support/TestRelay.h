#pragma once
// A small serving program for tests: initialises the relay listener with its request functor
// on two loopback-reachable ports, sets the data folder and the bandwidth limit, supplies the
// relay's cache callbacks (relay mode) and the loader functor with its dispatch check, and
// serves whatever tree the test made in the data folder. The listener runs in a thread of its
// own, so a test may block in client calls on its own thread.
//
// One per process at a time (the listener is process-wide).

#include "core/relay/ServerWorkItem.h"

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

class QObject;
class QThread;

namespace hxtest {

struct TestRelayOptions {
    QString dataFolder;
    qint32 maxKBps = 0;
    bool relayMode = false; // with cache callbacks; server mode without
    unsigned long ioThreads = 2;
    unsigned long highPriorityIoThreads = 1;
    quint16 port = 0;       // 0: any free port
    quint16 highPriorityPort = 0;
    QList<QSslCertificate> serverChain;
    QSslKey serverKey;
    QList<QSslCertificate> caForClients;
    bool statusModule = false; // restore the status file and run the status thread
};

class TestRelay {
public:
    TestRelay();
    ~TestRelay();

    bool start(const TestRelayOptions& options, QString* error = nullptr);
    void stop();

    quint16 port() const { return port_; }
    quint16 highPriorityPort() const { return highPriorityPort_; }

    // Relay-mode cache behaviour: files (number, fork) the callbacks report as missing; every
    // other file not held is sent for fetching and recorded.
    static void reportMissing(quint32 fileNumber, char fork);
    static void skipServerChecks(bool skip);
    static std::vector<HX::ServerWorkItem> fetchRequests();
    static int loaderTicks();
    static void resetCallbacks();

    // Writes the counters of the status module to the status file (the status callback).
    static int writeStatusFile();

    static const DravikCacheCallbacks& cacheCallbacks();

private:
    bool runInListenerThread(const std::function<bool()>& job);

    std::unique_ptr<QThread> thread_;
    QObject* context_ = nullptr;
    quint16 port_ = 0;
    quint16 highPriorityPort_ = 0;
};

} // namespace hxtest
