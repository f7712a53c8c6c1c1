#pragma once
// The manager of the separate upgrade helper program (hxcld-upgrader): the installed helper's
// version, which the inventory reports, and the marker file "upgrade_scheduled.json" that tells
// the helper whether and to which client version to upgrade the client. Least form: keeping
// the helper installed and current arrives with the self-upgrade work. The server connection
// owns one for its whole life. Main thread.

#include <QObject>
#include <QString>

class ClientUpgraderManager : public QObject {
    Q_OBJECT
public:
    explicit ClientUpgraderManager(QObject* parent = nullptr);
    ~ClientUpgraderManager() override;

    // The trimmed output of "hxcld-upgrader --version" (waited for up to 5000 ms); empty when
    // the helper is missing or does not answer in time.
    virtual QString getInstalledUpgraderVersion();

    // Returns at once; the installation (when one is due) runs elsewhere.
    void ensureUpgraderInstalled(const QString& availableUpgraderVersion);
    // {"scheduled_for_upgrade", "available_client_version", "available_client_revision"} in
    // compact JSON, replacing the file.
    void writeUpgradeSchedulingMarker(const QString& path, bool scheduled, const QString& availableClientVersion,
                                      const QString& availableClientRevision);
};
