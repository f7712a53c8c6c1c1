#include "admin/web/DashboardAnnotationHandler.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/http/DjangoService.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

namespace {

qint64 createAnnotation(const QList<QString>& tags, const QString& description)
{
    const NetworkReply reply = HX::HXSingleton<HX::DjangoService>::instance()->blockingCreateDashboardSingleAnnotation(
        tags, description, currentTimeMs());
    if (!reply.errorString.isEmpty())
        return 0;
    return reply.json.toMap().value(QStringLiteral("id"), 0).toLongLong();
}

// The id the creation produced; 0 when it failed or the process began shutting down first.
qint64 waitForId(const QFuture<qint64>& creation)
{
    // QFuture has no timed wait: poll, so that a shutdown ends the wait.
    while (!creation.isFinished()) {
        if (!sleepUnlessShutdown(std::chrono::milliseconds(20)))
            return 0;
    }
    return creation.resultCount() > 0 ? creation.result() : 0;
}

void extendAnnotation(const QList<QString>& tags, const QString& description, qint64 timeEnd,
                      const QFuture<qint64>& creation)
{
    if (creation.isCanceled())
        return;
    const qint64 id = waitForId(creation);
    if (isShutdownRequested())
        return;
    if (id <= 0) {
        LOG_FATAL("Failed to create Dashboard annotation. No annotation ID found.");
        return;
    }
    const NetworkReply reply = HX::HXSingleton<HX::DjangoService>::instance()
                                   ->blockingUpdateDashboardAnnotationToRegion(tags, description, timeEnd, id);
    if (!reply.errorString.isEmpty())
        LOG_FATAL("Failed to update Dashboard annotation.");
}

} // namespace

DashboardAnnotationHandler* DashboardAnnotationHandler::instance()
{
    return HX::HXSingleton<DashboardAnnotationHandler>::instance();
}

void DashboardAnnotationHandler::createSingleAnnotation(const QList<QString>& tags, const QString& description)
{
    // The replaced future's task runs on; nobody waits for it any more.
    lastCreation = QtConcurrent::run(QThreadPool::globalInstance(), createAnnotation, tags, description);
}

void DashboardAnnotationHandler::updateAnnotation(const QList<QString>& tags, const QString& description)
{
    const qint64 timeEnd = currentTimeMs();
    static_cast<void>(QtConcurrent::run(QThreadPool::globalInstance(), extendAnnotation, tags, description, timeEnd, lastCreation));
}
