#pragma once
// The HTTP network thread: runs the worker's event loop and deletes the worker inside the
// thread when the loop ends (with it the access managers and the replies they still own).

#include <QThread>

class NetworkManager;

namespace NetworkPrivate {

class NetworkManagerWorker;

class NetworkManagerThread : public QThread {
    Q_OBJECT
public:
    explicit NetworkManagerThread(NetworkManager* manager);
    // Ends the event loop and waits for the thread.
    ~NetworkManagerThread() override;

protected:
    void run() override;

private:
    NetworkManagerWorker* worker = nullptr;
};

} // namespace NetworkPrivate
