#pragma once
// Lives in the loader thread; its slot is the target of the loader's timer.

#include <QObject>

namespace HX {

class LoaderThread;

class SignalHandlerLoader : public QObject {
    Q_OBJECT
public:
    SignalHandlerLoader(QObject* parent, LoaderThread* thread);
    void slotTimeout();

private:
    LoaderThread* thread_;
};

} // namespace HX
