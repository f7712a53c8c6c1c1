#pragma once
// The relay's background checker of data files (HX::HXSingleton, created by the first
// scheduled check) and the daily clearing of the missing-files set, so that files which
// appeared since they were found missing are looked up again. Whichever thread makes it, the
// worker and its timer live in the application's thread, whose event loop runs the timer.

#include "core/relay/ServerFileMapWorkerThread.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

class ServerFileMapWorker : public QObject {
public:
    ServerFileMapWorker();
    ~ServerFileMapWorker() override;

    // Tests only: the clearing interval (24 hours otherwise), for the worker made later and
    // for one that exists already (restarted in its thread).
    static void setClearingIntervalForTests(std::chrono::milliseconds interval);

    static void scheduleServerFileCheck(quint32 fileId, char fork, const QString& folder);
    void serverFileCheck(quint32 fileId, char fork, const QString& folder);

    ServerFileMapWorkerThread* thread() const { return thread_; }

private:
    ServerFileMapWorkerThread* thread_; // child
    QTimer* timer_;                     // child
};
