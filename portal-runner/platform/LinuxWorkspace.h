#pragma once
// Workspace over /proc and the XDG desktop entries (Workspace_linux.cpp).

#include "portal-runner/platform/Workspace.h"

#include <QHash>
#include <QTimer>

#include <optional>

namespace Kiosk {

class DesktopEntries;
struct ProcessInfo;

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
    // The application a process is, or none for a mere process.
    std::optional<RunningApplication> classify(const ProcessInfo& process, const DesktopEntries& entries) const;

    // A process of this user seen by the last look, and what it was found to be.
    struct SeenProcess {
        quint64 inode = 0;     // of its /proc folder
        quint64 startTime = 0;
        QString program;       // where its exe link pointed
        bool onDisplay = false;
        std::optional<RunningApplication> application;
    };

    QString m_ownBundleIdentifier;
    QString m_ownName;
    QString m_ownExecutable;
    QTimer m_poll;
    QHash<qint32, RunningApplication> m_known;
    QHash<qint32, SeenProcess> m_seen;
    int m_receivers = 0;
};

} // namespace Kiosk
