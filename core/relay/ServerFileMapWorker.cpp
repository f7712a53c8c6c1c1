#include "core/relay/ServerFileMapWorker.h"

#include "core/foundation/HXSingleton.h"
#include "core/relay/ServerFileMap.h"

ServerFileMapWorker::ServerFileMapWorker()
    : thread_(new ServerFileMapWorkerThread(this)), timer_(new QTimer(this))
{
    timer_->setInterval(86400000);
    QObject::connect(timer_, &QTimer::timeout, timer_, &HX::ServerFileMap::clearNonExistentCache,
                     Qt::DirectConnection);
    timer_->start();
    thread_->start(QThread::InheritPriority);
}

void ServerFileMapWorker::scheduleServerFileCheck(quint32 fileId, char fork, const QString& folder)
{
    HX::HXSingleton<ServerFileMapWorker>::instance()->serverFileCheck(fileId, fork, folder);
}

void ServerFileMapWorker::serverFileCheck(quint32 fileId, char fork, const QString& folder)
{
    thread_->scheduleServerFileCheck(PendingServerFile{fileId, fork, folder});
}
