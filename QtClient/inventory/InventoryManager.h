#pragma once
// The inventory manager: owns the scanners, decides which run and when, merges the results
// that changed into one pending record and sends it to the inventory service (PATCH, with a
// resend back-off), and keeps the encrypted caches of custom-field definitions, inventory
// values and server-resolved script variables with which script placeholders are filled.
//
// Lives on the main thread; the scan state, the records and the timers are only touched there.
// The cache operations (replaceCacheValues, noteVariablesFromScript and everything that reads
// or writes the caches) may also be called from a pool thread and run under one recursive lock.

#include "QtClient/inventory/PlatformClient.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QBasicTimer>
#include <QDateTime>
#include <QFlags>
#include <QList>
#include <QObject>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <set>

class ClientConfigurationScanner;
class CustomFieldCmdLineScanner;
class CustomFieldScriptScanner;
class GeoLocationScanner;
class HalvexClientVersionScanner;
class InventoryScanner;
class PListDocument;
class SystemInfoScanner;
struct NetworkReply;

class InventoryManager : public QObject {
    Q_OBJECT
public:
    enum ScanFlag {
        StandardScan = 1,
        ExpressScan = 2,
        FullScan = 3,
        ExpressNoVerificationScan = 4,
    };
    Q_DECLARE_FLAGS(ScanMode, ScanFlag)

    InventoryManager();
    ~InventoryManager() override;

    // Sends what is pending; blocking only at quit time.
    void updateClientInInventory(bool blocking);

    // Script placeholders (%name%): any thread.
    QString replaceCacheValues(const QString& text) const;
    void noteVariablesFromScript(const QStringList& texts);
    void updateCustomFieldsDefinition(const NetworkReply& reply);
    void updateInventoryValuesCache(const QVariantMap& record, bool store, bool replace);

    // The value of a plain or dotted name in a cache by component; invalid when none.
    static QVariant lookupCacheDotNotationString(const QString& name, const QVariantMap& cache);
    // The names of the placeholders of the text that the server could resolve.
    static QSet<QString> extractVariableNames(const QString& text);
    static QSet<QString> extractVariablesFromFilesetProperties(const PListDocument& properties);
    static bool isServerResolvableVariableName(const QString& name);
    static QString scanModeText(ScanMode mode);

    static const QStringList knownComponents;
    static const QString kResolvedVariablesKey;
    static const QString kRequestedVariablesKey;
    static const QString kResolvedVariablesTimeKey;
    static const QString kUnresolvedVariablesKey;

    // Read-only views for the daemon's own checks and tests.
    ScanMode runningScanMode() const { return m_runningScanMode; }
    ScanMode pendingScanMode() const { return m_pendingScanMode; }
    const PlatformClient& pendingClient() const { return m_pendingClient; }
    const PlatformClient& sentClient() const { return m_sentClient; }
    int retryDelayMs() const { return m_retryDelayMs; }
    bool retryTimerActive() const { return m_retryTimer.isActive(); }
    bool sendDelayTimerActive() const { return m_sendDelayTimer.isActive(); }
    int sendDelayMs() const { return m_sendDelayMs; }
    QVariantMap valuesCache() const;
    QVariantMap resolvedVariables() const;
    QSet<QString> requestedVariables() const;
    QDateTime resolvedVariablesTime() const;
    const QList<InventoryScanner*>& scanners() const { return m_scanners; }
    CustomFieldCmdLineScanner* cmdLineScanner() const { return m_cmdLineScanner; }
    CustomFieldScriptScanner* scriptScanner() const { return m_scriptScanner; }
    bool isAwaiting(InventoryScanner* scanner) const { return m_runningScanners.count(scanner) != 0; }

    // The manager the process runs, for script execution on any thread; null before the
    // main controller made one and after it is gone.
    static std::shared_ptr<InventoryManager> current();
    static void setCurrent(const std::shared_ptr<InventoryManager>& manager);

    // Tests only: every timer of the manager runs this many times faster (1: real time).
    static void setTimerDivisorForTests(int divisor);

public Q_SLOTS:
    void inventorySettingsChanged(const gpb_server::DjangoServerData& data);
    void runScanners(InventoryManager::ScanMode mode = FullScan);
    void resetAndRunScanners();
    void resetAndRunStandardScanners();
    void runCustomFieldsScanners();
    void runScannersWhenPreferencesChanged();
    void runScannersWhenCurrentUpstreamChanged();
    void rebuildRequestedVariablesFromFilesets();
    void slotUpdateClientReply(const NetworkReply& reply);
    void runVerifyNow();
    // New accounts at the login window: the system information is scanned again.
    void onGuiLoginsChanged();

Q_SIGNALS:
    void startingScanners();
    void finishedRunningScanners();
    void expressScannersCompleted(QVariantMap clientSent);
    void customFieldDefinitionReceived();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void checkSendData(InventoryScanner* scanner, bool newData, bool expressDelivery);
    void mergeDataToSend(const HXIMacOSClient& data);
    bool isExpressDeliveryAllowed() const;
    int getWaitDelay() const;
    void schedulePendingScanners();
    void runPendingScanners();
    void emitExpressScannersCompleted();
    void oweFinishedSignal();
    void payOwedFinishedSignal();
    void restartRetryTimerAndIncreaseDelay();
    void resetRetryTimerDelay() { m_retryDelayMs = 5000; }
    // Gives the sent data back and tries again after the growing delay; `failure` says what
    // failed and why, the line adds when it is tried again.
    void resendWithBackoff(const QString& failure);
    void giveBackSentData();
    void startTimer(QBasicTimer& timer, int ms, Qt::TimerType type = Qt::CoarseTimer);

    // Caches.
    void loadCaches();
    bool readCustomFieldDefinitions(QVariant& definitions);
    void loadResolvedVariablesCache();
    void saveResolvedVariablesCache();
    QStringList variablesToFetch() const;
    bool resolvedVariablesCacheExpired() const;
    void fetchResolvedVariablesBlocking();
    void parseResolvedVariables(const NetworkReply& reply);
    void applyRequestedVariables(const QSet<QString>& names);
    void storeValuesCache();
    static QDateTime now();

public:
    // Sealing of the cache entries: compact JSON under the symmetric cache key; opening falls
    // back to the private key. Both throw std::exception on failure.
    static QVariant decryptJson(const QByteArray& sealed);
    static QByteArray encryptJson(const QVariant& value);

private:
    CustomFieldCmdLineScanner* m_cmdLineScanner = nullptr;
    CustomFieldScriptScanner* m_scriptScanner = nullptr;
    ClientConfigurationScanner* m_clientConfigurationScanner = nullptr;
    GeoLocationScanner* m_geoLocationScanner = nullptr;
    SystemInfoScanner* m_systemInfoScanner = nullptr;
    HalvexClientVersionScanner* m_clientVersionScanner = nullptr;
    ScanMode m_runningScanMode;
    ScanMode m_pendingScanMode;
    int m_sendDelayMs = 0;
    bool m_awaitingFirstReply = true;
    bool m_isImagingMode = false;
    int m_retryDelayMs = 5000;
    QBasicTimer m_fullScanTimer;
    QBasicTimer m_retryTimer;
    QBasicTimer m_sendDelayTimer;
    QList<InventoryScanner*> m_scanners;
    std::set<InventoryScanner*> m_runningScanners;
    PlatformClient m_pendingClient;
    PlatformClient m_sentClient;
    QVariantMap m_valuesCache;
    bool m_customFieldsScanDue = false;
    // A standard or full scan was overridden by a preference or upstream change before it ended.
    bool m_finishedSignalOwed = false;
    QSet<QString> m_requestedVariables;
    QVariantMap m_resolvedVariables;
    QDateTime m_resolvedVariablesTime;
    QDateTime m_lastVariablesFetchFailure;
    QMap<QString, QDateTime> m_unresolvableVariables;
    // Guards the caches above (values, variables and their files) for calls from pool threads.
    mutable QRecursiveMutex m_cacheLock;

    static int s_timerDivisor;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(InventoryManager::ScanMode)
Q_DECLARE_METATYPE(InventoryManager::ScanMode)
