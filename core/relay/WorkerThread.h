#pragma once
// One worker of the pool: each start runs one work item, then closes the item's socket and
// schedules its deletion. The thread is reused by later dispatches.

#include "core/relay/ServerWorkItem.h"

#include <QThread>

namespace HX {

class SignalHandler;

class WorkerThread : public QThread {
    Q_OBJECT
public:
    WorkerThread(QObject* parent, int index);
    ~WorkerThread() override;

    void setWorkItem(ServerWorkItem* item) { workItem_ = *item; }
    ServerWorkItem& workItem() { return workItem_; }
    int index() const { return index_; }

Q_SIGNALS:
    void startWorkItem();

protected:
    void run() override;

private:
    ServerWorkItem workItem_;
    SignalHandler* handler_ = nullptr;
    int index_;
};

} // namespace HX
