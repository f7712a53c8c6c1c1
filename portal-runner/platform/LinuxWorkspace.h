#pragma once
// Workspace over /proc and the XDG desktop entries (Workspace_linux.cpp).

#include "portal-runner/platform/Workspace.h"

#include <QHash>
#include <QTimer>

namespace Kiosk {

class LinuxWorkspace : public Workspace {
    Q_OBJECT
public:
    // The runner's own processes carry ownBundleIdentifier and ownName.
    LinuxWorkspace(QString ownBundleIdentifier, QString ownName, QObject* parent = nullptr);

    QList<RunningApplication> runningApplications() override;
    QString applicationPathForBundleIdentifier(const QString& bundleIdentifier) override;
    QImage iconForFile(const QString& path) override;
    bool terminate(const RunningApplication& application) override;
    bool openApplication(const QString& path, bool activate) override;

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    void updatePolling();
    void poll();

    QString m_ownBundleIdentifier;
    QString m_ownName;
    QString m_ownExecutable;
    QTimer m_poll;
    QHash<qint32, RunningApplication> m_known;
    int m_receivers = 0;
};

} // namespace Kiosk
