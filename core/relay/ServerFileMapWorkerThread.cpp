/*
 * Takes files from a shared set and records them in the file map, one per pass of run(). Both
 * sides touch the set under lock_, and the loop releases it before examining the disk.
 */
#include "core/relay/ServerFileMapWorkerThread.h"

#include "core/fileset/HXFileMetadata.h"
#include "core/foundation/DataFilePaths.h"
#include "core/relay/ServerFileMap.h"

ServerFileMapWorkerThread::ServerFileMapWorkerThread(QObject* parent) : QThread(parent)
{
    pending_.max_load_factor(1.0f);
}

ServerFileMapWorkerThread::~ServerFileMapWorkerThread()
{
    // The flag is set before the wake-up, so the woken loop sees it and ends; checks still queued
    // are dropped.
    requestInterruption();
    {
        QMutexLocker locker(&lock_);
        wakeUp_.wakeAll();
    }
    quit();
    // run() uses the members, so they may not be destroyed until it has returned, after any check
    // in progress.
    wait();
}

void ServerFileMapWorkerThread::scheduleServerFileCheck(const PendingServerFile& file)
{
    QMutexLocker locker(&lock_);
    if (pending_.insert(file).second)
        wakeUp_.wakeOne();
}

int ServerFileMapWorkerThread::pendingCount()
{
    QMutexLocker locker(&lock_);
    return static_cast<int>(pending_.size());
}

void ServerFileMapWorkerThread::run()
{
    while (!isInterruptionRequested()) {
        PendingServerFile file;
        {
            QMutexLocker locker(&lock_);
            // Checked under the lock that the destructor's wake-up takes, so no stop is missed.
            if (pending_.empty() && !isInterruptionRequested())
                wakeUp_.wait(&lock_);
            if (pending_.empty() || isInterruptionRequested())
                continue;
            auto first = pending_.begin();
            file = *first;
            pending_.erase(first);
        }
        HXFileMetadata metadata(HX::getDataFilePath(file.fileId, file.fork, file.folder));
        metadata.readBasicData();
        // A directory counts as missing. A data fork of 1000 bytes and a resource fork of 24 are
        // recorded as 1024.
        if (metadata.exists && !metadata.isDirectory)
            HX::ServerFileMap::add(file.fileId, file.fork,
                                   static_cast<qint64>(metadata.dataSize + metadata.resourceForkSize));
        else
            HX::ServerFileMap::addNonExistent(file.fileId, file.fork);
    }
}
