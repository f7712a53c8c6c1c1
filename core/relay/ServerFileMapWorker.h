#pragma once
// The relay's background checker of data files (HX::HXSingleton, created by the first
// scheduled check) and the daily clearing of the missing-files set, so that files which
// appeared since they were found missing are looked up again.

#include "core/relay/ServerFileMapWorkerThread.h"

#include <QObject>
#include <QString>
#include <QTimer>

class ServerFileMapWorker : public QObject {
public:
    ServerFileMapWorker();

    static void scheduleServerFileCheck(quint32 fileId, char fork, const QString& folder);
    void serverFileCheck(quint32 fileId, char fork, const QString& folder);

    ServerFileMapWorkerThread* thread() const { return thread_; }

private:
    ServerFileMapWorkerThread* thread_; // child
    QTimer* timer_;                     // child
};
