#pragma once
// Lives in its worker thread and runs the worker's item there.

#include <QObject>

namespace HX {

class WorkerThread;

class SignalHandler : public QObject {
    Q_OBJECT
public:
    SignalHandler(QObject* parent, WorkerThread* thread);
    void processWorkItem();

private:
    WorkerThread* thread_;
};

} // namespace HX
