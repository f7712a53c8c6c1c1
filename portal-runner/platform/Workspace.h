#pragma once
// The applications of the user's session as the desktop knows them: the list of running
// applications, the installed application for a bundle identifier, file icons, and the launch
// and termination of applications. Linux: processes of this user matched to their XDG desktop
// entries (Workspace_linux.cpp); tests stand in a fake. Main thread only.

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace Kiosk {

enum class ActivationPolicy { Regular, Accessory, Prohibited };

struct RunningApplication {
    qint32 pid = 0;
    QString bundleIdentifier; // empty: none
    QString localizedName;    // empty: none
    QString bundlePath;       // the bundle's location, no trailing separator; empty: none
    ActivationPolicy activationPolicy = ActivationPolicy::Regular;
    bool terminated = false;

    bool operator==(const RunningApplication&) const = default;
};

class Workspace : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // In the order the desktop keeps them (oldest first).
    virtual QList<RunningApplication> runningApplications() = 0;
    // The installed application's location; empty when none is known.
    virtual QString applicationPathForBundleIdentifier(const QString& bundleIdentifier) = 0;
    // A null image when the file has no icon.
    virtual QImage iconForFile(const QString& path) = 0;
    // The ordinary (not forced) request to quit; true when it was delivered.
    virtual bool terminate(const RunningApplication& application) = 0;
    // Starts the application at path without waiting; activate false keeps it in the back.
    virtual bool openApplication(const QString& path, bool activate) = 0;

    QList<RunningApplication> runningApplicationsWithBundleIdentifier(const QString& bundleIdentifier);
    std::optional<RunningApplication> runningApplicationWithPid(qint32 pid);

Q_SIGNALS:
    // Watched only while someone is connected (the Linux side polls then).
    void applicationLaunched(const Kiosk::RunningApplication& application);
    void applicationTerminated(const Kiosk::RunningApplication& application);
};

} // namespace Kiosk
