#pragma once
// Examines queued data files one at a time, with no lock held while it looks at the disk, and
// records each in the file map as sized or missing. Duplicates are merged while queued.

#include "core/relay/PendingServerFile.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <unordered_set>

class ServerFileMapWorkerThread : public QThread {
public:
    explicit ServerFileMapWorkerThread(QObject* parent = nullptr);
    // Stops the loop and waits for it.
    ~ServerFileMapWorkerThread() override;

    void scheduleServerFileCheck(const PendingServerFile& file);
    // Checks queued and not yet taken.
    int pendingCount();

protected:
    void run() override;

private:
    QWaitCondition wakeUp_;
    QMutex lock_;
    std::unordered_set<PendingServerFile> pending_;
};
