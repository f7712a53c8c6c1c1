#pragma once
// The fileset catalog of the client. Least form: the connected and changed flags, the model
// number and device id, the server connection it owns, the model check (which for now only
// tries to reach the server) and the status report; the manifests, the work list and the
// fileset checks arrive with their own work. Main thread.

#include "core/foundation/ucgid_t.h"

#include <QObject>
#include <QString>

#include <functional>

namespace HX {

class ServerConnection;

enum class ActionType : int {
    downloadFiles = 1,
    activateFiles = 2,
};

class Catalog : public QObject {
    Q_OBJECT
public:
    Catalog();
    ~Catalog() override;
    static Catalog* instance();

    ServerConnection* serverConnection() const { return m_serverConnection; }
    bool isConnected() const { return m_connected; }
    void setConnected(bool connected);
    void resetConnection() { setConnected(false); }

    bool catalogChangedFlag = false;
    quint32 currentModelNumber = 0;
    ucgid_t deviceId = 0;

    void checkForNewModel(bool force);
    void processWorklist();
    void setTotalsOfAction(ActionType type);
    void checkAllFilesets(bool onlyProfiles, bool reportAsVerification, bool priority);
    void sendFullStatus();
    void updateProfilesInstallType();
    // Writes the status report to standard output and returns it. Needs an application object.
    QString printCatalogStatus();

    // Tests only: back to a new catalog's state (and its server connection's flags).
    void resetForTests();
    // Tests only: runs in place of the model check.
    void setModelCheckForTests(std::function<void(bool force)> check);

Q_SIGNALS:
    void catalogChanged();
    void connected(bool connected);

private:
    ServerConnection* m_serverConnection;
    bool m_connected = false;
    std::function<void(bool)> m_modelCheckForTests;
};

} // namespace HX
