#pragma once
// The relay's running statistics: files and kilobytes served, per-thread load counters,
// remaining work, rejected TLS connections, launch time and free space. They are restored at
// start from the relay's status file (miniXML), counted as files are served, and a callback
// of the relay program runs every 120 s on a thread of its own.
//
// The variables are process-wide and read and written directly by the relay program;
// statusSetFullStatus and statusAddFileServed take gStatusMutex, initStatusModule takes no lock
// and runs before the serving threads start. The daemon never calls initStatusModule.

#include <QByteArray>
#include <QtGlobal>

#include <mutex>
#include <vector>

extern quint64 gStatusNumFilesServed;
extern quint64 gStatusHttpDataTransferred;
extern quint64 gStatusHttpDataCacheSize;
extern quint64 gStatusKBServed;
extern quint32 gServerFileID;
extern quint32 gServerStatus;
extern quint32 gServerRejectedSslConnectionCount;
extern quint64 gStatusNumFilesRemaining;
extern quint64 gStatusKBRemaining;
extern qint64 gDravikLaunchTime;
extern qint64 gMsgSvcStats;
extern quint64 gStatusMyFreeBytesOnRoot;
extern qint32 NUMBER_OF_THREADS;

extern std::vector<quint64> gStatusNumFilesLoaded;
extern std::vector<quint64> gStatusKBLoaded;
extern std::vector<qint64> gLastServerConnectTime;
extern std::vector<quint64> gStatusFreeBytesOnRoot;

extern std::mutex gStatusMutex;

// With `restore` set it also reads the status file and starts the status thread. A thread
// count below 1 is taken as 1, so that the first slot of every per-thread key has a place.
void initStatusModule(qint32 threadCount, bool restore, int (*callback)());
// Applies every key of the document that has its expected type; returns 0.
int statusSetFullStatus(const QByteArray& miniXml);
// One served file of that many bytes (kilobytes rounded down).
void statusAddFileServed(quint64 bytes);
// The status thread's interval; a test seam (default 120000 ms). Takes effect at the next start.
void statusSetIntervalForTests(int msecs);
