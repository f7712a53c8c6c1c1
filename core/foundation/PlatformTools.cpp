#include "core/foundation/PlatformTools.h"

#include "core/foundation/qstr.h"
#include "core/platform/OSVersion.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace {

using Type = gpb_client::Platform::Type;

// Fields left unset stay unset in the record: -1 for a number, false for a flag.
struct Row {
    char code;
    Type type;
    const char* description;
    bool ppc;
    bool isAbstract;
    bool isObsolete;
    int major;
    int minor;
    int order;
};

constexpr int kUnset = -1;
constexpr bool Y = true;
constexpr bool N = false;

// The descriptions are translation sources; platformDescription translates them when asked.
const Row kRows[] = {
    {'x', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "macOS"), N, Y, N, kUnset, kUnset, 0},
    {'i', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "macOS (Intel)"), N, Y, N, kUnset, kUnset, 1},
    {'X', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "macOS (PPC)"), Y, Y, Y, kUnset, kUnset, 2},
    {'l', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "macOS (Silicon)"), N, Y, N, kUnset, kUnset, kUnset},
    {'g', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "Mac OS X 10.3 Panther (PPC)"), Y, N, Y, 10, 3, 3},
    {'b', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "Mac OS X 10.4 Tiger (PPC)"), Y, N, Y, 10, 4, 4},
    {'a', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "Mac OS X 10.4 Tiger (Intel)"), N, N, Y, 10, 4, 5},
    {'d', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "Mac OS X 10.5 Leopard (PPC)"), Y, N, Y, 10, 5, 6},
    {'c', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "Mac OS X 10.5 Leopard (Intel)"), N, N, Y, 10, 5, 7},
    {'f', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "Mac OS X 10.6 Snow Leopard"), N, N, Y, 10, 6, 8},
    {'h', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "Mac OS X 10.7 Lion"), N, N, N, 10, 7, 9},
    {'m', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "Mac OS X 10.8 Mountain Lion"), N, N, N, 10, 8, 10},
    {'n', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "Mac OS X 10.9 Mavericks"), N, N, N, 10, 9, 11},
    {'y', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "Mac OS X 10.10 Yosemite"), N, N, N, 10, 10, 12},
    {'E', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "Mac OS X 10.11 ElCapitan"), N, N, N, 10, 11, 13},
    {'s', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "macOS 10.12 Sierra"), N, N, N, 10, 12, 14},
    {'e', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "macOS 10.13 High Sierra"), N, N, N, 10, 13, 15},
    {'v', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "macOS 10.14 Mojave"), N, N, N, 10, 14, 16},
    {'k', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "macOS 10.15 Catalina"), N, N, N, 10, 15, 17},
    {'r', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "macOS 11 Big Sur"), N, N, N, 11, kUnset, 18},
    {'t', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "macOS 12 Monterey"), N, N, N, 12, kUnset, 19},
    {'1', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "macOS 13 Ventura"), N, N, N, 13, kUnset, 20},
    {'2', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "macOS 14 Sonoma"), N, N, N, 14, kUnset, 21},
    {'3', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "macOS 15 Sequoia"), N, N, N, 15, kUnset, 22},
    {'4', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "macOS 26 Tahoe"), N, N, N, 26, kUnset, 23},
    {'5', gpb_client::Platform::MAC, QT_TRANSLATE_NOOP("QObject", "macOS 27 Golden Gate"), N, N, N, 27, kUnset, 24},
    {'W', gpb_client::Platform::WIN, QT_TRANSLATE_NOOP("QObject", "Windows"), N, Y, N, kUnset, kUnset, 25},
    {'w', gpb_client::Platform::WIN, QT_TRANSLATE_NOOP("QObject", "Windows Dravik"), N, N, N, kUnset, kUnset, kUnset},
    {'K', gpb_client::Platform::WIN, QT_TRANSLATE_NOOP("QObject", "Windows 2000"), N, N, N, kUnset, kUnset, 26},
    {'p', gpb_client::Platform::WIN, QT_TRANSLATE_NOOP("QObject", "Windows XP"), N, N, N, kUnset, kUnset, 27},
    {'V', gpb_client::Platform::WIN, QT_TRANSLATE_NOOP("QObject", "Windows Vista"), N, N, N, kUnset, kUnset, 28},
    {'Z', gpb_client::Platform::WIN, QT_TRANSLATE_NOOP("QObject", "Windows 7"), N, N, N, kUnset, kUnset, 29},
    {'B', gpb_client::Platform::WIN, QT_TRANSLATE_NOOP("QObject", "Windows 8"), N, N, N, kUnset, kUnset, 30},
    {'C', gpb_client::Platform::WIN, QT_TRANSLATE_NOOP("QObject", "Windows 8.1"), N, N, N, kUnset, kUnset, 31},
    {'D', gpb_client::Platform::WIN, QT_TRANSLATE_NOOP("QObject", "Windows 10.0"), N, N, N, kUnset, kUnset, 32},
    {'z', gpb_client::Platform::WIN, QT_TRANSLATE_NOOP("QObject", "Windows 11.0"), N, N, N, kUnset, kUnset, 33},
    {'F', gpb_client::Platform::WIN, QT_TRANSLATE_NOOP("QObject", "Windows Server 2008 R2"), N, N, N, kUnset, kUnset, 34},
    {'G', gpb_client::Platform::WIN, QT_TRANSLATE_NOOP("QObject", "Windows Server 2012"), N, N, N, kUnset, kUnset, 35},
    {'H', gpb_client::Platform::WIN, QT_TRANSLATE_NOOP("QObject", "Windows Server 2012 R2"), N, N, N, kUnset, kUnset, 36},
    {'I', gpb_client::Platform::WIN, QT_TRANSLATE_NOOP("QObject", "Windows Server 2016"), N, N, N, kUnset, kUnset, 37},
    {'j', gpb_client::Platform::WIN, QT_TRANSLATE_NOOP("QObject", "Windows Server 2019"), N, N, N, kUnset, kUnset, 38},
    {'q', gpb_client::Platform::WIN, QT_TRANSLATE_NOOP("QObject", "Windows Server 2022"), N, N, N, kUnset, kUnset, 39},
    {'=', gpb_client::Platform::WIN, QT_TRANSLATE_NOOP("QObject", "Windows Server 2025"), N, N, N, kUnset, kUnset, 40},
    {'o', gpb_client::Platform::IOS, QT_TRANSLATE_NOOP("QObject", "Apple iOS"), N, N, N, kUnset, kUnset, kUnset},
    {'L', gpb_client::Platform::LINUX, QT_TRANSLATE_NOOP("QObject", "Linux"), N, N, N, kUnset, kUnset, 41},
    {'Y', gpb_client::Platform::ANDROID_EMM, QT_TRANSLATE_NOOP("QObject", "Android"), N, N, N, kUnset, kUnset, kUnset},
    {'A', gpb_client::Platform::CHROMEOS, QT_TRANSLATE_NOOP("QObject", "ChromeOS"), N, N, N, kUnset, kUnset, kUnset},
};

gpb_client::Platform recordFor(const Row& row)
{
    gpb_client::Platform record;
    record.set_constant(static_cast<quint8>(row.code));
    record.set_type(row.type);
    record.set_description(row.description);
    if (row.ppc)
        record.set_ppc(true);
    if (row.isAbstract)
        record.set_is_abstract(true);
    if (row.isObsolete)
        record.set_is_obsolete(true);
    if (row.major != kUnset)
        record.set_major_version(static_cast<uint32_t>(row.major));
    if (row.minor != kUnset)
        record.set_minor_version(static_cast<uint32_t>(row.minor));
    if (row.order != kUnset)
        record.set_smartgroup_order(row.order);
    return record;
}

// A copy of the code's record; an empty record (constant 0, type UNKNOWN) for unknown codes.
gpb_client::Platform platformForConstant(quint8 code)
{
    const auto& table = PlatformTools::supportedPlatforms();
    const auto found = table.constFind(code);
    if (found != table.constEnd())
        return found.value();
    gpb_client::Platform empty;
    empty.set_constant(0);
    empty.set_type(gpb_client::Platform::UNKNOWN);
    return empty;
}

Type typeOf(quint8 code)
{
    return platformForConstant(code).type();
}

QString translated(const char* source)
{
    return QCoreApplication::translate("QObject", source);
}

QList<quint8> codesWhere(bool (*keep)(const gpb_client::Platform&))
{
    QList<quint8> codes;
    const auto& table = PlatformTools::supportedPlatforms();
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (keep(it.value()))
            codes.append(it.key());
    }
    return codes;
}

} // namespace

const QHash<quint8, gpb_client::Platform>& PlatformTools::supportedPlatforms()
{
    static const QHash<quint8, gpb_client::Platform> table = [] {
        QHash<quint8, gpb_client::Platform> rows;
        for (const Row& row : kRows)
            rows.insert(static_cast<quint8>(row.code), recordFor(row));
        return rows;
    }();
    return table;
}

bool PlatformTools::checkPlatformConstantWithType(quint8 code, gpb_client::Platform::Type type)
{
    return code != 0 && typeOf(code) == type;
}

bool PlatformTools::isPlatformMac(quint8 code)
{
    return checkPlatformConstantWithType(code, gpb_client::Platform::MAC);
}

bool PlatformTools::isPlatformWin(quint8 code)
{
    return checkPlatformConstantWithType(code, gpb_client::Platform::WIN);
}

bool PlatformTools::isPlatformLinux(quint8 code)
{
    return checkPlatformConstantWithType(code, gpb_client::Platform::LINUX);
}

bool PlatformTools::isPlatformIOS(quint8 code)
{
    return checkPlatformConstantWithType(code, gpb_client::Platform::IOS);
}

bool PlatformTools::isPlatformAndroidEMM(quint8 code)
{
    return checkPlatformConstantWithType(code, gpb_client::Platform::ANDROID_EMM);
}

bool PlatformTools::isPlatformChromeOS(quint8 code)
{
    return checkPlatformConstantWithType(code, gpb_client::Platform::CHROMEOS);
}

bool PlatformTools::isPlatformMobile(quint8 code)
{
    return isPlatformIOS(code) || isPlatformAndroidEMM(code);
}

bool PlatformTools::isPlatformDesktop(quint8 code)
{
    return isPlatformMac(code) || isPlatformWin(code) || isPlatformLinux(code);
}

bool PlatformTools::isSameDesktopPlatform(quint8 a, quint8 b)
{
    return (isPlatformMac(a) && isPlatformMac(b)) || (isPlatformWin(a) && isPlatformWin(b))
        || (isPlatformLinux(a) && isPlatformLinux(b));
}

QString PlatformTools::platformAndroid()
{
    return QStringLiteral("Android");
}

QString PlatformTools::platformEMMAndroid()
{
    return QStringLiteral("EMM Android");
}

QString PlatformTools::platformChromeBook()
{
    return QStringLiteral("ChromeBook");
}

quint8 PlatformTools::macPlatformConstantForVersion(unsigned major, unsigned minor)
{
    // 10.5 to 10.16, one letter per minor version.
    static const char kTenLetters[] = "cfhmnyEsevkr";
    switch (major) {
    case 10:
        if (minor >= 5 && minor <= 16)
            return static_cast<quint8>(kTenLetters[minor - 5]);
        return mac();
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
        return mac();
    }
}

quint8 PlatformTools::winPlatformConstantForVersion(unsigned major, unsigned minor, bool server,
                                                    const QString& productName)
{
    switch (major) {
    case 5:
        return 'p';
    case 6:
        if (minor == 0)
            return 'V';
        if (minor == 1)
            return server ? 'F' : 'Z';
        if (minor == 2)
            return server ? 'G' : 'B';
        return server ? 'H' : 'C';
    case 10:
        if (!server)
            return productName.contains(QLatin1String("Windows 11"), Qt::CaseInsensitive) ? 'z' : 'D';
        if (productName.contains(QLatin1String("Windows Server 2025"), Qt::CaseInsensitive))
            return '=';
        if (productName.contains(QLatin1String("Windows Server 2022"), Qt::CaseInsensitive))
            return 'q';
        // Server 2016 ('I') shares version 10.0 with 2019 and is never told apart here.
        return 'j';
    default:
        return windows();
    }
}

std::pair<unsigned, unsigned> PlatformTools::osVersionFromPlatformConstant(quint8 code)
{
    const gpb_client::Platform record = platformForConstant(code);
    return {record.major_version(), record.minor_version()};
}

QString PlatformTools::getWindowsVersionFromConstant(const unsigned char& code)
{
    if (!isPlatformWin(code))
        return QString();
    if (code == 'z' || code == '=')
        return QStringLiteral("11.0");
    static const QRegularExpression majorMinor(QStringLiteral("\\d+\\.\\d+"));
    const QRegularExpressionMatch match = majorMinor.match(OSVersion::systemVersion().toString(false));
    return match.hasMatch() ? match.captured(0) : QString();
}

QString PlatformTools::platformDescription(quint8 code, const QString& deviceType)
{
    if (code == 0)
        return QString();
    if (isPlatformIOS(code)) {
        if (deviceTypeIsAppleTv(deviceType))
            return translated(QT_TRANSLATE_NOOP("QObject", "Apple tvOS"));
        if (deviceTypeIsAppleVision(deviceType))
            return translated(QT_TRANSLATE_NOOP("QObject", "Apple visionOS"));
    }
    const auto& table = supportedPlatforms();
    const auto found = table.constFind(code);
    if (found == table.constEnd())
        return QString();
    return translated(found.value().description().c_str());
}

QString PlatformTools::platformDescriptionMac()
{
    return platformDescription(mac(), QString());
}

QString PlatformTools::platformDescriptionMacIntel()
{
    return platformDescription(macIntel(), QString());
}

QString PlatformTools::platformDescriptionMacPPC()
{
    return platformDescription(macPPC(), QString());
}

QString PlatformTools::platformDescriptionMacSilicon()
{
    return platformDescription(macSilicon(), QString());
}

QString PlatformTools::platformDescriptionWin()
{
    return platformDescription(windows(), QString());
}

// version is packed: from 0x1000000 up major.minor.patch in 8/8/16 bits (any platform);
// below it Windows packs major.minor in 16/8 bits (or, below 0x10000, two nibbles) and macOS
// major.minor.patch in 16/8/8 bits.
QString PlatformTools::platformDescriptionWithVersion(quint8 code, unsigned version)
{
    QString text = platformDescription(code, QString());
    if (version == 0)
        return text;
    if (version >= 0x1000000u)
        return text + qstr(" (%2.%3.%4)", version >> 24, (version >> 16) & 0xFFu, version & 0xFFFFu);
    if (isPlatformWin(code)) {
        const QString pattern = translated(QT_TRANSLATE_NOOP("QObject", " (%1.%2)"));
        if (version >= 0x10000u)
            return text + qstr(pattern, version >> 16, (version >> 8) & 0xFFu);
        return text + qstr(pattern, (version >> 8) & 0xFu, (version >> 4) & 0xFu);
    }
    if (isPlatformMac(code))
        return text
            + qstr(translated(QT_TRANSLATE_NOOP("QObject", " (%1.%2.%3)")), version >> 16, (version >> 8) & 0xFFu,
                   version & 0xFFu);
    return text;
}

bool PlatformTools::deviceTypeIsAppleTv(const QString& deviceType)
{
    return deviceType == QLatin1String("Apple TV") || deviceType == QLatin1String("AppleTV");
}

bool PlatformTools::deviceTypeIsAppleVision(const QString& deviceType)
{
    return deviceType == QLatin1String("RealityDevice") || deviceType == QLatin1String("VisionPro");
}

QString PlatformTools::clientOsType(const unsigned char& code)
{
    if (isPlatformMac(code))
        return QStringLiteral("OSX");
    if (isPlatformWin(code))
        return QStringLiteral("WIN");
    if (isPlatformLinux(code))
        return QStringLiteral("LIN");
    return QString();
}

QString PlatformTools::platformPixmapName(quint8 code)
{
    if (isPlatformMac(code))
        return QStringLiteral(":/IDI_ICON_CLIENT_VIEW_OSX.svg");
    if (isPlatformWin(code))
        return QStringLiteral(":/IDI_ICON_CLIENT_VIEW_WIN.svg");
    if (isPlatformAndroidEMM(code))
        return QStringLiteral(":/IDI_ICON_CLIENT_VIEW_ANDROID_EMM.svg");
    if (isPlatformChromeOS(code))
        return QStringLiteral(":/IDI_ICON_CLIENT_VIEW_CHROMEBOOK.svg");
    if (isPlatformLinux(code))
        return QStringLiteral(":/IDI_ICON_CLIENT_VIEW_LINUX.svg");
    return QStringLiteral(":/IDI_ICON_CLIENT_VIEW_DEFAULT.svg");
}

QString PlatformTools::devicePixmapName(const QString& deviceType)
{
    if (deviceType == QLatin1String("iPad"))
        return QStringLiteral(":/iPad_Icon.svg");
    if (deviceType == QLatin1String("iPod") || deviceType == QLatin1String("iPhone"))
        return QStringLiteral(":/iPod_Icon.svg");
    if (deviceType == QLatin1String("Android"))
        return QStringLiteral(":/IDI_ICON_CLIENT_VIEW_ANDROID.svg");
    if (deviceType == QLatin1String("ChromeBook"))
        return QStringLiteral(":/IDI_ICON_CLIENT_VIEW_CHROMEBOOK.svg");
    if (deviceType == QLatin1String("EMM Android"))
        return QStringLiteral(":/IDI_ICON_CLIENT_VIEW_ANDROID_EMM.svg");
    if (deviceTypeIsAppleTv(deviceType))
        return QStringLiteral(":/Apple_TV_Icon.svg");
    if (deviceTypeIsAppleVision(deviceType))
        return QStringLiteral(":/Apple_Vision_Icon.svg");
    return QStringLiteral(":/iOS_Generic_Icon.svg");
}

const QList<PlatformTools::SmartGroupPlatform>& PlatformTools::getSmartGroupDescriptionAndPlatformList()
{
    static const QList<SmartGroupPlatform> list = [] {
        QList<gpb_client::Platform> ordered;
        const auto& table = supportedPlatforms();
        for (const gpb_client::Platform& record : table) {
            if (record.has_smartgroup_order())
                ordered.append(record);
        }
        // A record without an order would sort as -1; the orders are unique, so this is total.
        std::sort(ordered.begin(), ordered.end(), [](const gpb_client::Platform& a, const gpb_client::Platform& b) {
            const int orderA = a.has_smartgroup_order() ? a.smartgroup_order() : -1;
            const int orderB = b.has_smartgroup_order() ? b.smartgroup_order() : -1;
            return orderA < orderB;
        });
        QList<SmartGroupPlatform> entries;
        entries.reserve(ordered.size());
        for (const gpb_client::Platform& record : ordered) {
            entries.append({QString::fromStdString(record.description()), static_cast<quint8>(record.constant()),
                            record.is_obsolete()});
        }
        return entries;
    }();
    return list;
}

const QList<quint8>& PlatformTools::getMacIntelPlatformConstants()
{
    static const QList<quint8> codes = codesWhere([](const gpb_client::Platform& record) {
        return record.type() == gpb_client::Platform::MAC && !record.ppc() && record.constant() != 'l';
    });
    return codes;
}

const QList<quint8>& PlatformTools::getMacPPCPlatformConstants()
{
    static const QList<quint8> codes = codesWhere([](const gpb_client::Platform& record) {
        return record.type() == gpb_client::Platform::MAC && record.ppc();
    });
    return codes;
}

const QList<quint8>& PlatformTools::getWinPlatformConstants()
{
    static const QList<quint8> codes
        = codesWhere([](const gpb_client::Platform& record) { return record.type() == gpb_client::Platform::WIN; });
    return codes;
}
