#pragma once
// The channel "halvex/river2/runningApplications": which ordinary applications are open (the
// portal asks them to quit before a restart), their icons, and quitting one of them. No state
// of its own: every answer is computed afresh from the workspace and the window server.

#include "portal-runner/src/RunnerServices.h"

#include "portal/src/channels/MethodChannel.h"

#include <QByteArray>
#include <QImage>
#include <QSet>
#include <QVariantList>

#include <optional>

class RunningApplications {
public:
    RunningApplications() = delete;

    // Bundle identifiers that are never listed (the runner, Finder, system agents, helpers).
    static const QSet<QString>& ignoredBundleIdentifiers();

    // Creates the channel and installs its handler; the services must outlive the channel.
    static MethodChannel registerChannel(RunnerServices& services);

    static QSet<qint64> pidsWithANormalWindow(Kiosk::WindowServer& windowServer);
    static QVariantList listRunningApplications(RunnerServices& services);
    // A 64 by 64 PNG of the application's icon; none when there is no icon to draw.
    static std::optional<QByteArray> icon(RunnerServices& services, const QString& bundleIdentifier);
    static std::optional<QByteArray> pngData(const QImage& image);
    static bool quit(RunnerServices& services, qint64 pid);
};
