#pragma once
// The base of the inventory scanners: runs the subclass's gathering step on the global thread
// pool or at once, keeps the previous result and announces every run with whether it changed.
// A scanner object lives on the main thread; only runScanner (and runScannerOrMock) run on a
// pool thread, and they must not touch the scanner's fields.
// A pooled subclass calls waitForScan() first in its destructor: a run still under way calls
// the subclass's runScanner, which must not outlive the subclass's part of the object.

#include "model/HXIMacOSClient.h"

#include <QFutureWatcher>
#include <QHash>
#include <QObject>

#include <typeindex>
#include <typeinfo>

class InventoryScanner : public QObject {
    Q_OBJECT

public:
    explicit InventoryScanner(QObject* parent = nullptr);
    // Waits for a pooled run still under way; its result is dropped unannounced.
    ~InventoryScanner() override;

    // True: a scan may be sent without the manager's usual wait.
    virtual bool expressDelivery() const;
    // True: startScan runs the scan on the global thread pool.
    virtual bool runInThread() const;
    virtual void slotAllowedUserDataCollectionChanged(bool allowed);
    // The gathering step: a new record holding only the keys this scanner gathers.
    virtual HXIMacOSClient runScanner() = 0;

    // Starts one run; false only while a pooled run of this scanner is still under way.
    bool startScan();
    // The stored mock for this object's class, else runScanner().
    HXIMacOSClient runScannerOrMock();
    // A pooled run of this scanner is under way.
    bool isScanRunning() const { return m_futureWatcher.isRunning(); }
    // Forgets the previous result, so the next non-empty one counts as new.
    void clearCache();
    // The result of the previous run; empty before the first and after clearCache.
    const HXIMacOSClient& lastResult() const { return m_lastResult; }

    // Tests only, before any scan starts: every scanner of that class announces the record
    // instead of gathering.
    static void setMock(const std::type_info& scannerClass, const HXIMacOSClient& record);
    static void clearMocks();

Q_SIGNALS:
    void dataScanned(InventoryScanner* scanner, bool newData, bool expressDelivery);

protected:
    // Blocks until a pooled run under way has ended; its result is then dropped unannounced.
    void waitForScan();
    void scanFinished();
    void handleData(const HXIMacOSClient& result);
    // A run whose gathering step failed: announced as bringing nothing new.
    void announceFailure();
    // The pooled run's watcher, for a gathering step that stops early once it is cancelled.
    QFutureWatcherBase* futureWatcher() { return &m_futureWatcher; }

private:
    QFutureWatcher<HXIMacOSClient> m_futureWatcher;
    HXIMacOSClient m_lastResult;

    static QHash<std::type_index, HXIMacOSClient> _mocks;
};
