#include "core/foundation/PlatformTools.h"

#include <QByteArray>

namespace {

struct PlatformRow {
    char code;
    bool ios;
    const char* description;
};

constexpr PlatformRow kPlatforms[] = {
    {'x', false, "macOS"},
    {'i', false, "macOS (Intel)"},
    {'X', false, "macOS (PPC)"},
    {'l', false, "macOS (Silicon)"},
    {'g', false, "Mac OS X 10.3 Panther (PPC)"},
    {'b', false, "Mac OS X 10.4 Tiger (PPC)"},
    {'a', false, "Mac OS X 10.4 Tiger (Intel)"},
    {'d', false, "Mac OS X 10.5 Leopard (PPC)"},
    {'c', false, "Mac OS X 10.5 Leopard (Intel)"},
    {'f', false, "Mac OS X 10.6 Snow Leopard"},
    {'h', false, "Mac OS X 10.7 Lion"},
    {'m', false, "Mac OS X 10.8 Mountain Lion"},
    {'n', false, "Mac OS X 10.9 Mavericks"},
    {'y', false, "Mac OS X 10.10 Yosemite"},
    {'E', false, "Mac OS X 10.11 ElCapitan"},
    {'s', false, "macOS 10.12 Sierra"},
    {'e', false, "macOS 10.13 High Sierra"},
    {'v', false, "macOS 10.14 Mojave"},
    {'k', false, "macOS 10.15 Catalina"},
    {'r', false, "macOS 11 Big Sur"},
    {'t', false, "macOS 12 Monterey"},
    {'1', false, "macOS 13 Ventura"},
    {'2', false, "macOS 14 Sonoma"},
    {'3', false, "macOS 15 Sequoia"},
    {'4', false, "macOS 26 Tahoe"},
    {'5', false, "macOS 27 Golden Gate"},
    {'W', false, "Windows"},
    {'w', false, "Windows Dravik"},
    {'K', false, "Windows 2000"},
    {'p', false, "Windows XP"},
    {'V', false, "Windows Vista"},
    {'Z', false, "Windows 7"},
    {'B', false, "Windows 8"},
    {'C', false, "Windows 8.1"},
    {'D', false, "Windows 10.0"},
    {'z', false, "Windows 11.0"},
    {'F', false, "Windows Server 2008 R2"},
    {'G', false, "Windows Server 2012"},
    {'H', false, "Windows Server 2012 R2"},
    {'I', false, "Windows Server 2016"},
    {'j', false, "Windows Server 2019"},
    {'q', false, "Windows Server 2022"},
    {'=', false, "Windows Server 2025"},
    {'o', true, "Apple iOS"},
    {'L', false, "Linux"},
    {'Y', false, "Android"},
    {'A', false, "ChromeOS"},
};

const PlatformRow* rowFor(unsigned char code)
{
    for (const PlatformRow& row : kPlatforms)
        if (static_cast<unsigned char>(row.code) == code)
            return &row;
    return nullptr;
}

} // namespace

unsigned char PlatformTools::macPlatformConstantForVersion(unsigned major, unsigned minor)
{
    if (major == 10) {
        static const char tens[] = "cfhmnyEsevkr"; // 10.5 to 10.16
        return minor >= 5 && minor <= 16 ? static_cast<unsigned char>(tens[minor - 5]) : 'x';
    }
    switch (major) {
    case 11:
        return 'r';
    case 12:
        return 't';
    case 13:
        return '1';
    case 14:
        return '2';
    case 15:
        return '3';
    case 26:
        return '4';
    case 27:
        return '5';
    default:
        return 'x';
    }
}

QString PlatformTools::platformDescription(unsigned char code, const QString& deviceType)
{
    if (code == 0)
        return QString();
    const PlatformRow* row = rowFor(code);
    if (row == nullptr)
        return QString();
    if (row->ios && deviceTypeIsAppleTv(deviceType))
        return QStringLiteral("Apple tvOS");
    if (row->ios && deviceTypeIsAppleVision(deviceType))
        return QStringLiteral("Apple visionOS");
    return QString::fromLatin1(row->description);
}

bool PlatformTools::deviceTypeIsAppleTv(const QString& deviceType)
{
    return deviceType == QLatin1String("Apple TV") || deviceType == QLatin1String("AppleTV");
}

bool PlatformTools::deviceTypeIsAppleVision(const QString& deviceType)
{
    return deviceType == QLatin1String("RealityDevice") || deviceType == QLatin1String("VisionPro");
}
