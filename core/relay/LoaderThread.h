#pragma once
// Runs the serving program's loader functor every 2000 ms in an event loop of its own.

#include <QThread>

namespace HX {

class HxFunctorBase;
class SignalHandlerLoader;

class LoaderThread : public QThread {
    Q_OBJECT
public:
    LoaderThread(QObject* parent, HxFunctorBase* functor);
    ~LoaderThread() override;

    HxFunctorBase* getFunctor() const { return functor_; }
    // The tick interval; a test seam (default 2000 ms). Takes effect at the next start.
    static void setIntervalForTests(int msecs);

protected:
    void run() override;

private:
    HxFunctorBase* functor_; // not owned
    SignalHandlerLoader* handler_ = nullptr;
};

} // namespace HX
