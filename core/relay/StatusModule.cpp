/*
 * Keeps the relay's statistics in plain globals, fills them from a miniXML document and adds
 * served files to them. initStatusModule first sizes the per-thread vectors and clears counters;
 * when restoring, it then applies the status file and starts the timer thread that runs the
 * callback. Restoring and counting share gStatusMutex.
 */
#include "core/relay/StatusModule.h"

#include "core/foundation/InstallPaths.h"
#include "core/foundation/MiniXml.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/ServingSettings.h"
#include "core/platform/ProcessHelpers.h"
#include "core/relay/StatusThread.h"

quint64 gStatusNumFilesServed = 0;
quint64 gStatusHttpDataTransferred = 0;
quint64 gStatusHttpDataCacheSize = 0;
quint64 gStatusKBServed = 0;
quint32 gServerFileID = 0;
quint32 gServerStatus = 0;
quint32 gServerRejectedSslConnectionCount = 0;
quint64 gStatusNumFilesRemaining = 0;
quint64 gStatusKBRemaining = 0;
qint64 gDravikLaunchTime = 0;
qint64 gMsgSvcStats = 0;
quint64 gStatusMyFreeBytesOnRoot = 0;
qint32 NUMBER_OF_THREADS = 0;

// Slot i belongs to thread i + 1. The vectors are empty until initStatusModule sizes them, hence
// the emptiness and size checks before indexing in statusSetFullStatus.
std::vector<quint64> gStatusNumFilesLoaded;
std::vector<quint64> gStatusKBLoaded;
std::vector<qint64> gLastServerConnectTime;
std::vector<quint64> gStatusFreeBytesOnRoot;

std::mutex gStatusMutex;

namespace {

// The status thread gets the address of this pointer, so a callback stored by a later
// initStatusModule call is the one the next timer tick runs.
int (*fnRunStatusUpdate)() = nullptr;
int g_intervalMs = 120000;

void take64(const QByteArray& doc, const char* name, quint64& target)
{
    // Parsing into a local keeps the target's earlier value when the lookup reports failure.
    quint64 value = 0;
    if (miniXMLGetUint64(&doc, name, &value) == 0)
        target = value;
}

void take32(const QByteArray& doc, const char* name, quint32& target)
{
    quint32 value = 0;
    if (miniXMLGetUint32(&doc, name, &value) == 0)
        target = value;
}

// A connection time is kept as a signed 64-bit value but stored as UINT32: widen unsigned.
void takeTime(const QByteArray& doc, const char* name, qint64& target)
{
    quint32 value = 0;
    if (miniXMLGetUint32(&doc, name, &value) == 0)
        target = static_cast<qint64>(value);
}

} // namespace

void statusSetIntervalForTests(int msecs)
{
    g_intervalMs = msecs;
    if (StatusThread::m_pStatusThread)
        StatusThread::m_pStatusThread->interval = msecs;
}

void initStatusModule(qint32 threadCount, bool restore, int (*callback)())
{
    NUMBER_OF_THREADS = threadCount < 1 ? 1 : threadCount;
    fnRunStatusUpdate = callback;
    const size_t slotCount = static_cast<size_t>(NUMBER_OF_THREADS);
    // On a repeated call resize keeps the slots that already exist; the 0 fills just the added
    // ones.
    gStatusNumFilesLoaded.resize(slotCount, 0);
    gStatusKBLoaded.resize(slotCount, 0);
    gLastServerConnectTime.resize(slotCount, 0);
    gStatusFreeBytesOnRoot.resize(slotCount, 0);

    // The reset must come before the status file is applied below, or it would wipe the restored
    // values.
    gServerFileID = 0;
    gServerStatus = 0;
    gServerRejectedSslConnectionCount = 0;
    gStatusNumFilesRemaining = 0;
    gStatusKBRemaining = 0;
    gStatusNumFilesServed = 0;
    gStatusKBServed = 0;

    gDravikLaunchTime = unitTestCurrentTime();

    if (!restore)
        return;
    gMsgSvcStats = 0;
    gStatusMyFreeBytesOnRoot = getFreeSpaceAtPath(gDataFolderPath);
    QByteArray doc;
    if (miniXMLCreateFromFile(&doc, DRAVIK_STATUS_FILE) == 0)
        statusSetFullStatus(doc);
    // The thread object is created once and reused; QThread::start does nothing if it is already
    // running.
    if (!StatusThread::m_pStatusThread)
        StatusThread::m_pStatusThread = new StatusThread(g_intervalMs, &fnRunStatusUpdate);
    StatusThread::m_pStatusThread->start(QThread::InheritPriority);
}

int statusSetFullStatus(const QByteArray& doc)
{
    // std::mutex is not recursive, so a caller must not already hold gStatusMutex.
    std::lock_guard<std::mutex> lock(gStatusMutex);
    take64(doc, "numFilesServed", gStatusNumFilesServed);
    take64(doc, "httpDataTransferred", gStatusHttpDataTransferred);
    take64(doc, "httpDataCacheSize", gStatusHttpDataCacheSize);
    take64(doc, "numKBServed", gStatusKBServed);
    take32(doc, "numfileID", gServerFileID);
    take32(doc, "serverStatus", gServerStatus);
    take32(doc, "serverRejectedSslConnectionCount", gServerRejectedSslConnectionCount);
    if (!gStatusNumFilesLoaded.empty())
        take64(doc, "numFilesLoaded", gStatusNumFilesLoaded[0]);
    if (!gStatusKBLoaded.empty())
        take64(doc, "numKBLoaded", gStatusKBLoaded[0]);
    take64(doc, "numFilesRemaining", gStatusNumFilesRemaining);
    // numFilesRemaining has to be applied first, because no remaining files forces the kilobytes
    // to 0: 0 files with 500 KB stores 0, 3 files with 500 KB stores 500.
    quint64 kbRemaining = 0;
    if (miniXMLGetUint64(&doc, "numKBRemaining", &kbRemaining) == 0)
        gStatusKBRemaining = gStatusNumFilesRemaining != 0 ? kbRemaining : 0;
    if (!gLastServerConnectTime.empty())
        takeTime(doc, "lastServerConnectTime", gLastServerConnectTime[0]);

    // Threads 2 to 5 have numbered keys: n = 3 reads num3FilesLoaded into slot 2. With two threads
    // the loop ends after n = 2, and slots past the fifth are not restored.
    for (int n = 2; n <= 5; ++n) {
        if (NUMBER_OF_THREADS < n)
            break;
        const size_t slot = static_cast<size_t>(n - 1);
        const QByteArray files = "num" + QByteArray::number(n) + "FilesLoaded";
        const QByteArray kb = "num" + QByteArray::number(n) + "KBLoaded";
        const QByteArray time = "last" + QByteArray::number(n) + "ServerConnectTime";
        if (slot < gStatusNumFilesLoaded.size())
            take64(doc, files.constData(), gStatusNumFilesLoaded[slot]);
        if (slot < gStatusKBLoaded.size())
            take64(doc, kb.constData(), gStatusKBLoaded[slot]);
        if (slot < gLastServerConnectTime.size())
            takeTime(doc, time.constData(), gLastServerConnectTime[slot]);
    }
    return 0;
}

void statusAddFileServed(quint64 bytes)
{
    std::lock_guard<std::mutex> lock(gStatusMutex);
    ++gStatusNumFilesServed;
    // Rounding is per file: two files of 1500 bytes add 1 + 1 = 2 KB.
    gStatusKBServed += bytes / 1024;
}
