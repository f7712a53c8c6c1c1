#pragma once
// Imaging mode's tiny HTTP interface on a local socket ("/hxcld.sock" in XDG_RUNTIME_DIR, else
// in "/tmp" below the system root), open to one group, through which software on this machine reads and sets the server
// the client talks to. Owned by the main controller; main thread.

#include "QtClient/status/LocalHttpServer.h"

#include <QObject>
#include <QString>

class QLocalServer;

namespace HX {

LocalHttpResponse getRoot();
LocalHttpResponse getConfiguration();
LocalHttpResponse patchConfiguration(const LocalHttpRequest& request);

class ImagingLocalServer : public QObject {
    Q_OBJECT
public:
    explicit ImagingLocalServer(QObject* parent = nullptr);
    ~ImagingLocalServer() override;

    // The socket path of the current environment.
    static QString socketPath();
    bool isListening() const;

private:
    QLocalServer* m_localServer;
    LocalHttpServer* m_httpServer;
    // The socket file this server put in place, removed with it while it is still that file.
    QString m_socketPath;
    unsigned long long m_socketDevice = 0;
    unsigned long long m_socketInode = 0;
};

} // namespace HX
