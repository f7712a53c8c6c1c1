#include "portal-runner/src/RunningApplications.h"
#include "portal-runner/src/ChannelValues.h"

#include "portal-runner/platform/SystemLog.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>

#include <limits>

namespace {

QString displayName(const Kiosk::RunningApplication& application)
{
    if (!application.localizedName.isEmpty())
        return application.localizedName;
    if (!application.bundlePath.isEmpty())
        return QFileInfo(application.bundlePath).completeBaseName();
    return application.bundleIdentifier;
}

} // namespace

const QSet<QString>& RunningApplications::ignoredBundleIdentifiers()
{
    static const QSet<QString> identifiers{
        QStringLiteral("com.halvex.river2"),
        QStringLiteral("com.apple.finder"),
        QStringLiteral("com.apple.loginwindow"),
        QStringLiteral("com.apple.dock"),
        QStringLiteral("com.apple.dock.extra"),
        QStringLiteral("com.apple.systemuiserver"),
        QStringLiteral("com.apple.iTunesHelper"),
        QStringLiteral("com.apple.AppleSpell"),
        QStringLiteral("com.apple.RemoteDesktopAgent"),
        QStringLiteral("com.apple.notificationcenterui"),
        QStringLiteral("com.apple.ImageCaptureExtension2"),
        QStringLiteral("com.apple.QuickLookDaemon"),
        QStringLiteral("com.apple.quicklook.satellite"),
        QStringLiteral("com.apple.PTPCamera"),
        QStringLiteral("com.apple.talagent"),
        QStringLiteral("com.apple.AirPlayUIAgent"),
        QStringLiteral("com.apple.securityagent"),
        QStringLiteral("com.apple.ManagedClient"),
        QStringLiteral("com.apple.ShareKitHelper"),
        QStringLiteral("com.apple.EscrowSecurityAlert"),
        QStringLiteral("com.apple.lateragent"),
        QStringLiteral("com.apple.WebKit.WebContent"),
        QStringLiteral("com.apple.preferences.users.remoteservice"),
        QStringLiteral("com.apple.appkit.xpc.openAndSavePanelService"),
        QStringLiteral("com.apple.inputmethod.EmojiFunctionRowItem"),
        QStringLiteral("org.mozilla.plugincontainer"),
        QStringLiteral("com.google.Chrome.helper"),
        QStringLiteral("com.google.Chrome.helper.EH"),
        QStringLiteral("com.google.GoogleTalkPluginD"),
        QStringLiteral("jp.co.canon.cijscannerregister"),
        QStringLiteral("com.bitdefender.EndpointSecurityforMac"),
    };
    return identifiers;
}

MethodChannel RunningApplications::registerChannel(RunnerServices& services)
{
    MethodChannel channel(KioskChannels::kRunningApplications, MethodChannelMessenger::Side::Runner,
                          services.messenger);
    RunnerServices* context = &services;
    channel.setMethodCallHandler([context](const QString& method, const QVariant& arguments,
                                           const MethodChannelMessenger::ReplyCallback& reply) {
        if (method == QLatin1String("listRunningApplications")) {
            reply(MethodReply::value(listRunningApplications(*context)));
        } else if (method == QLatin1String("getApplicationIcon")) {
            const auto map = ChannelValues::textKeyedMap(arguments);
            const auto iconId = map ? ChannelValues::text(map->value(QStringLiteral("iconId"))) : std::nullopt;
            if (!iconId) {
                reply(MethodReply::error(QStringLiteral("badArguments"), QStringLiteral("Missing iconId")));
                return;
            }
            const auto png = icon(*context, *iconId);
            reply(MethodReply::value(png ? QVariant(*png) : QVariant()));
        } else if (method == QLatin1String("quitApplication")) {
            const auto map = ChannelValues::textKeyedMap(arguments);
            const auto pid = map ? ChannelValues::integer(map->value(QStringLiteral("pid"))) : std::nullopt;
            if (!pid) {
                reply(MethodReply::error(QStringLiteral("badArguments"), QStringLiteral("Missing pid")));
                return;
            }
            reply(MethodReply::value(quit(*context, *pid)));
        } else {
            reply(MethodReply::notImplemented());
        }
    });
    return channel;
}

QSet<qint64> RunningApplications::pidsWithANormalWindow(Kiosk::WindowServer& windowServer)
{
    QSet<qint64> pids;
    const QVariant answer = windowServer.windowDescriptions();
    if (answer.metaType().id() != QMetaType::QVariantList)
        return pids;
    const QVariantList descriptions = answer.toList();
    for (const QVariant& item : descriptions) {
        const auto description = ChannelValues::textKeyedMap(item);
        if (!description)
            return {}; // not a list of maps
        const auto layer = ChannelValues::integer(description->value(QStringLiteral("layer")));
        if (!layer || *layer != 0)
            continue;
        if (const auto owner = ChannelValues::integer(description->value(QStringLiteral("ownerPid"))))
            pids.insert(*owner);
    }
    return pids;
}

QVariantList RunningApplications::listRunningApplications(RunnerServices& services)
{
    const QSet<qint64> withWindow = pidsWithANormalWindow(services.windowServer);
    const QString own = services.application.bundleIdentifier();
    QVariantList list;
    const auto applications = services.workspace.runningApplications();
    for (const Kiosk::RunningApplication& application : applications) {
        if (application.activationPolicy != Kiosk::ActivationPolicy::Regular || application.terminated)
            continue;
        if (application.bundleIdentifier.isEmpty())
            continue;
        if (!own.isEmpty() && application.bundleIdentifier == own)
            continue;
        if (ignoredBundleIdentifiers().contains(application.bundleIdentifier))
            continue;
        if (!withWindow.contains(application.pid))
            continue;
        QVariantMap entry;
        entry.insert(QStringLiteral("pid"), application.pid);
        entry.insert(QStringLiteral("name"), displayName(application));
        entry.insert(QStringLiteral("iconId"), application.bundleIdentifier);
        list.append(entry);
    }
    return list;
}

std::optional<QByteArray> RunningApplications::icon(RunnerServices& services, const QString& bundleIdentifier)
{
    QString location;
    const auto running = services.workspace.runningApplicationsWithBundleIdentifier(bundleIdentifier);
    if (!running.isEmpty())
        location = running.first().bundlePath;
    if (location.isEmpty())
        location = services.workspace.applicationPathForBundleIdentifier(bundleIdentifier);
    if (location.isEmpty())
        return std::nullopt;
    return pngData(services.workspace.iconForFile(location));
}

std::optional<QByteArray> RunningApplications::pngData(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    QImage bitmap(64, 64, QImage::Format_RGBA8888);
    if (bitmap.isNull())
        return std::nullopt;
    bitmap.fill(Qt::transparent);
    {
        QPainter painter(&bitmap);
        if (!painter.isActive())
            return std::nullopt;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(1.0);
        painter.drawImage(QRectF(0, 0, 64, 64), image);
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !bitmap.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

bool RunningApplications::quit(RunnerServices& services, qint64 pid)
{
    // A process identifier is 32 bits wide: nothing runs under a larger number.
    if (pid < std::numeric_limits<qint32>::min() || pid > std::numeric_limits<qint32>::max())
        return false;
    const auto application = services.workspace.runningApplicationWithPid(qint32(pid));
    if (!application)
        return false;
    const QString name = application->localizedName.isEmpty() ? QStringLiteral("?") : application->localizedName;
    Kiosk::systemLog(QStringLiteral("[Halvex Kiosk] quitting %1 (pid %2)").arg(name).arg(pid));
    return services.workspace.terminate(*application);
}
