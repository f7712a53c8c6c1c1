#pragma once
// The user's running applications: a broadcast stream of complete lists, polled while it has
// listeners, and the requests to quit them. Errors of the stream reach the listeners' error
// callbacks; the stream goes on. User-interface thread only.

#include "portal/src/services/RunningApplication.h"
#include "portal/src/utils/Outcome.h"
#include "portal/src/utils/StreamSubscription.h"

#include <QList>
#include <QObject>

#include <exception>
#include <functional>
#include <memory>

class RunningApplicationsService : public QObject {
    Q_OBJECT
public:
    using ListListener = std::function<void(const QList<RunningApplication>&)>;
    using ErrorListener = std::function<void(std::exception_ptr)>;

    using QObject::QObject;

    // The first listener starts the polling; the last one that leaves stops it.
    virtual std::shared_ptr<StreamSubscription> applications(ListListener onList, ErrorListener onError = {}) = 0;
    // Failures are logged and swallowed; done runs in every case.
    virtual void quit(const RunningApplication& application, std::function<void()> done = {}) = 0;
    virtual void quitAll(std::function<void()> done = {}) = 0;
};
