/*
 * Runs one gathering step and reports whether its outcome differs from the one before. startScan
 * either hands the step to the thread pool, whose end arrives through the watcher in scanFinished,
 * or runs it on the spot; both ways meet in handleData on success and in announceFailure on an
 * exception. Mocks are looked up by class and replace the gathering step in either mode. The last
 * result is touched only outside the pooled step.
 */
#include "core/inventory/InventoryScanner.h"

#include "core/foundation/Logger.h"

#include <QThreadPool>
#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

QHash<std::type_index, HXIMacOSClient> InventoryScanner::_mocks;

InventoryScanner::InventoryScanner(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<InventoryScanner*>("InventoryScanner*");
    connect(&m_futureWatcher, &QFutureWatcherBase::finished, this, &InventoryScanner::scanFinished);
}

InventoryScanner::~InventoryScanner()
{
    waitForScan();
}

void InventoryScanner::waitForScan()
{
    // Disconnected before waiting, so the end of the run no longer reaches scanFinished. Nothing
    // connects the watcher again, so this belongs to tearing the scanner down, not to a pause
    // between scans.
    m_futureWatcher.disconnect(this);
    m_futureWatcher.waitForFinished();
}

bool InventoryScanner::expressDelivery() const
{
    return false;
}

bool InventoryScanner::runInThread() const
{
    return true;
}

void InventoryScanner::slotAllowedUserDataCollectionChanged(bool)
{
}

bool InventoryScanner::startScan()
{
    if (runInThread()) {
        // The watcher follows one future at a time; a second run would replace the first, which
        // would then go on unwatched.
        if (m_futureWatcher.isRunning())
            return false;
        LOG_INFO("started scan for %1", getClassName(this));
        // The task holds a bare pointer to this scanner, which is why destruction has to wait for
        // it.
        m_futureWatcher.setFuture(
            QtConcurrent::run(QThreadPool::globalInstance(), [this] { return runScannerOrMock(); }));
        return true;
    }
    LOG_DEBUG("non threaded scan for %1 started", getClassName(this));
    HXIMacOSClient result;
    // In this mode dataScanned is emitted before startScan returns, and a failed step still
    // returns true because the run did take place.
    try {
        result = runScannerOrMock();
    } catch (const std::exception& e) {
        LOG_FATAL("[%1] scan of %2 failed: %3", "startScan", getClassName(this), e.what());
        announceFailure();
        return true;
    }
    handleData(result);
    return true;
}

void InventoryScanner::announceFailure()
{
    // The previous result stays; the manager still learns that this run is over, so one broken
    // scanner cannot hold a whole inventory scan open.
    Q_EMIT dataScanned(this, false, expressDelivery());
}

HXIMacOSClient InventoryScanner::runScannerOrMock()
{
    // typeid of the dereferenced object gives the most derived class, so a mock must be registered
    // under the concrete scanner, not a base. The lookup may happen on a pool thread without a
    // lock, so the table must not change during a scan.
    const auto mock = _mocks.constFind(std::type_index(typeid(*this)));
    if (mock != _mocks.constEnd())
        return *mock;
    return runScanner();
}

void InventoryScanner::scanFinished()
{
    LOG_INFO("finished scan for %1", getClassName(this));
    // A failed gathering step is rethrown here; it must not leave this slot. The run then
    // announces "nothing new" and the previous result stays.
    try {
        QFuture<HXIMacOSClient> future = m_futureWatcher.future();
        future.waitForFinished(); // rethrows what the run threw
        if (future.resultCount() == 0)
            return;
        handleData(future.result());
    } catch (const QUnhandledException& wrapped) {
        // Qt wraps exceptions that are not its own, so the original is rethrown here just to read
        // its message. This handler must stay ahead of the std::exception one, which would also
        // match the wrapper and hide the real reason.
        QString reason = QStringLiteral("unknown exception");
        try {
            if (wrapped.exception())
                std::rethrow_exception(wrapped.exception());
        } catch (const std::exception& e) {
            reason = QString::fromUtf8(e.what());
        } catch (...) {
        }
        LOG_FATAL("[%1] scan of %2 failed: %3", "scanFinished", getClassName(this), reason);
        announceFailure();
    } catch (const std::exception& e) {
        LOG_FATAL("[%1] scan of %2 failed: %3", "scanFinished", getClassName(this), e.what());
        announceFailure();
    } catch (...) {
        LOG_FATAL("[%1] scan of %2 failed", "scanFinished", getClassName(this));
        announceFailure();
    }
}

void InventoryScanner::handleData(const HXIMacOSClient& result)
{
    // Compared before the old result is overwritten, and stored before the signal, so that a
    // receiver calling lastResult() sees the new record.
    const bool newData = result.m_data != m_lastResult.m_data;
    m_lastResult = result;
    Q_EMIT dataScanned(this, newData, expressDelivery());
}

void InventoryScanner::clearCache()
{
    m_lastResult = HXIMacOSClient();
}

void InventoryScanner::setMock(const std::type_info& scannerClass, const HXIMacOSClient& record)
{
    _mocks.insert(std::type_index(scannerClass), record);
}

void InventoryScanner::clearMocks()
{
    _mocks.clear();
}
