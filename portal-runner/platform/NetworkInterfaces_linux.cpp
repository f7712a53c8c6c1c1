// Linux names interfaces as macOS does not (eth0, wlp2s0), and shows them by kind: the kind is
// read from the kernel's interface type and its wireless, bridge and bond folders. Loopback is
// left out, as the system's own list leaves lo0 out.
#include "portal-runner/platform/NetworkInterfaces.h"

#include "core/foundation/SystemRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Kiosk {
namespace {

QString readTrimmed(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(256)).trimmed();
}

std::optional<QString> displayNameOf(const QString& folder)
{
    const QDir dir(folder);
    if (dir.exists(QStringLiteral("wireless")) || dir.exists(QStringLiteral("phy80211")))
        return QStringLiteral("Wi-Fi");
    if (dir.exists(QStringLiteral("bridge")))
        return QStringLiteral("Bridge");
    if (dir.exists(QStringLiteral("bonding")))
        return QStringLiteral("Bond");
    const QString type = readTrimmed(dir.filePath(QStringLiteral("type")));
    if (type == QLatin1String("1"))
        return QStringLiteral("Ethernet");
    if (type == QLatin1String("32"))
        return QStringLiteral("InfiniBand");
    if (type == QLatin1String("512"))
        return QStringLiteral("PPP");
    return std::nullopt;
}

} // namespace

std::optional<QList<NetworkInterface>> allNetworkInterfaces()
{
    const QDir net(HX::systemPath(QStringLiteral("/sys/class/net")));
    if (!net.exists())
        return std::nullopt;
    QList<NetworkInterface> interfaces;
    const auto names = net.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString folder = net.filePath(name);
        if (readTrimmed(folder + QStringLiteral("/type")) == QLatin1String("772"))
            continue; // loopback
        NetworkInterface entry;
        entry.bsdName = name;
        entry.displayName = displayNameOf(folder);
        interfaces.append(entry);
    }
    return interfaces;
}

} // namespace Kiosk
