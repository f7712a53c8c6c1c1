#pragma once
// Places annotations on the server's dashboard: a point annotation now, which a later update
// turns into a region ending at the update's time. Both steps run on the global thread pool,
// so the caller never waits for the server; the web service is HX::DjangoService's.
//
// One process-wide handler (HX::HXSingleton<DashboardAnnotationHandler>::instance()). The
// two operations read and replace the last creation without a lock: call them from one thread
// at a time. An update pairs with the creation started last before it.

#include <QFuture>
#include <QList>
#include <QString>

class DashboardAnnotationHandler {
public:
    DashboardAnnotationHandler() = default;

    static DashboardAnnotationHandler* instance();

    // Returns at once; the annotation's time is taken when the task runs.
    void createSingleAnnotation(const QList<QString>& tags, const QString& description);
    // Returns at once with the end time taken now; the task waits for the last creation's id
    // and extends that annotation. Without any creation before it, nothing happens.
    void updateAnnotation(const QList<QString>& tags, const QString& description);

    // The outcome of the last creation: the new annotation's id, 0 when it failed. Finished
    // and cancelled, without a result, before the first creation.
    QFuture<qint64> lastCreationFuture() const { return lastCreation; }

private:
    QFuture<qint64> lastCreation;
};
