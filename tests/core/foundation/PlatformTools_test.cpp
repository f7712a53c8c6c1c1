/*
 * Pins down the mapping from one-byte platform codes to platform records, and the lookups built on
 * it: family, version, display text, icon and list membership. Most tests walk a local array of
 * input and expected-output rows through a static PlatformTools call, so a new case is usually a
 * new row. The codes tie the tests together: the ordered smart group list and the family lists
 * draw on the codes in the record table. Two tests change process-wide state, the system version
 * and the installed translators, and restore it before they end.
 */
#include "core/foundation/PlatformTools.h"

#include "core/platform/OSVersion.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSet>
#include <QTranslator>
#include <QStringList>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

using Platform = gpb_client::Platform;

// Stops at the terminating NUL, so code 0 can never be part of an expected set. The cast turns
// each char into the unsigned type that the code lists hold.
QSet<quint8> codeSet(const char* letters)
{
    QSet<quint8> codes;
    for (const char* c = letters; *c; ++c)
        codes.insert(static_cast<quint8>(*c));
    return codes;
}

// Drops order and duplicates, so comparing two sets proves membership only. The list tests
// therefore check the list's size as well, which would reveal a repeated code.
QSet<quint8> toSet(const QList<quint8>& list)
{
    return QSet<quint8>(list.begin(), list.end());
}

TEST(PlatformTools, TableRowsCarryTheirFields)
{
    const auto& table = PlatformTools::supportedPlatforms();
    // The 47 records are the 42 codes of the smart group list plus 'l', 'w', 'o', 'Y' and 'A',
    // which have no order. A new record changes this number; one with an order also changes the
    // expected string of the list test and the 42 in the thread test.
    ASSERT_EQ(table.size(), 47);

    // A sample of the table with its edge cases: abstract and obsolete records, a major version
    // without a minor ('r' is 11 with none), and records without any version.
    const struct {
        char code;
        Platform::Type type;
        const char* description;
        bool ppc, isAbstract, isObsolete;
        int major, minor, order; // -1: not set
    } rows[] = {
        {'x', Platform::MAC, "macOS", false, true, false, -1, -1, 0},
        {'X', Platform::MAC, "macOS (PPC)", true, true, true, -1, -1, 2},
        {'l', Platform::MAC, "macOS (Silicon)", false, true, false, -1, -1, -1},
        {'g', Platform::MAC, "Mac OS X 10.3 Panther (PPC)", true, false, true, 10, 3, 3},
        {'a', Platform::MAC, "Mac OS X 10.4 Tiger (Intel)", false, false, true, 10, 4, 5},
        {'E', Platform::MAC, "Mac OS X 10.11 ElCapitan", false, false, false, 10, 11, 13},
        {'r', Platform::MAC, "macOS 11 Big Sur", false, false, false, 11, -1, 18},
        {'5', Platform::MAC, "macOS 27 Golden Gate", false, false, false, 27, -1, 24},
        {'W', Platform::WIN, "Windows", false, true, false, -1, -1, 25},
        {'w', Platform::WIN, "Windows Dravik", false, false, false, -1, -1, -1},
        {'=', Platform::WIN, "Windows Server 2025", false, false, false, -1, -1, 40},
        {'o', Platform::IOS, "Apple iOS", false, false, false, -1, -1, -1},
        {'L', Platform::LINUX, "Linux", false, false, false, -1, -1, 41},
        {'Y', Platform::ANDROID_EMM, "Android", false, false, false, -1, -1, -1},
        {'A', Platform::CHROMEOS, "ChromeOS", false, false, false, -1, -1, -1},
    };
    // An ASSERT inside this loop leaves the whole test, so rows after a missing code are not
    // checked. The EXPECT lines let the remaining fields and rows run.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        const auto found = table.constFind(static_cast<quint8>(row.code));
        // Must be fatal, because the next step dereferences the iterator and the end iterator may
        // not be dereferenced.
        ASSERT_NE(found, table.constEnd());
        const Platform& record = found.value();
        EXPECT_EQ(record.constant(), row.code);
        EXPECT_EQ(record.type(), row.type);
        EXPECT_EQ(record.description(), row.description);
        EXPECT_EQ(record.ppc(), row.ppc);
        EXPECT_EQ(record.is_abstract(), row.isAbstract);
        EXPECT_EQ(record.is_obsolete(), row.isObsolete);
        // Presence is checked apart from the value because an unset number reads as 0. 'x' has
        // order 0 that is really set, while 'l' has no order yet also reads 0; only the has_ call
        // tells them apart.
        EXPECT_EQ(record.has_major_version(), row.major >= 0);
        EXPECT_EQ(record.has_minor_version(), row.minor >= 0);
        EXPECT_EQ(record.has_smartgroup_order(), row.order >= 0);
        // Maps the -1 marker to 0, the value an unset field returns. For 'r' the major stays 11
        // and the expected minor becomes 0.
        EXPECT_EQ(record.major_version(), unsigned(std::max(row.major, 0)));
        EXPECT_EQ(record.minor_version(), unsigned(std::max(row.minor, 0)));
        EXPECT_EQ(record.smartgroup_order(), std::max(row.order, 0));
        // Only the listed fields are set: the record is complete as a message.
        EXPECT_TRUE(record.IsInitialized());
    }
}

// Each code with a record belongs to one family here, and mobile and desktop are derived groups:
// Mac, Windows and Linux are desktop, iOS and Android are mobile, and ChromeOS ('A') is neither.
// Code 0 and codes without a record answer false everywhere.
TEST(PlatformTools, FamilyTests)
{
    const struct {
        quint8 code;
        bool mac, win, linux_, ios, android, chrome, mobile, desktop;
    } rows[] = {
        {0, false, false, false, false, false, false, false, false},
        {'x', true, false, false, false, false, false, false, true},
        {'l', true, false, false, false, false, false, false, true},
        {'4', true, false, false, false, false, false, false, true},
        {'w', false, true, false, false, false, false, false, true},
        {'=', false, true, false, false, false, false, false, true},
        {'L', false, false, true, false, false, false, false, true},
        {'o', false, false, false, true, false, false, true, false},
        {'Y', false, false, false, false, true, false, true, false},
        {'A', false, false, false, false, false, true, false, false},
        // 'M' (plain Android) has no record.
        {'M', false, false, false, false, false, false, false, false},
        {'?', false, false, false, false, false, false, false, false},
    };
    for (const auto& row : rows) {
        // Printed as a number because the rows include code 0, which has no visible character.
        SCOPED_TRACE(int(row.code));
        EXPECT_EQ(PlatformTools::isPlatformMac(row.code), row.mac);
        EXPECT_EQ(PlatformTools::isPlatformWin(row.code), row.win);
        EXPECT_EQ(PlatformTools::isPlatformLinux(row.code), row.linux_);
        EXPECT_EQ(PlatformTools::isPlatformIOS(row.code), row.ios);
        EXPECT_EQ(PlatformTools::isPlatformAndroidEMM(row.code), row.android);
        EXPECT_EQ(PlatformTools::isPlatformChromeOS(row.code), row.chrome);
        EXPECT_EQ(PlatformTools::isPlatformMobile(row.code), row.mobile);
        EXPECT_EQ(PlatformTools::isPlatformDesktop(row.code), row.desktop);
    }
    // A nonzero code without a record counts as type UNKNOWN, whereas 0 matches not even UNKNOWN.
    // Callers can thus tell "no platform given" from "platform not in the table".
    EXPECT_TRUE(PlatformTools::checkPlatformConstantWithType('M', Platform::UNKNOWN));
    EXPECT_FALSE(PlatformTools::checkPlatformConstantWithType(0, Platform::UNKNOWN));
    // Two codes match when they share a desktop family, whatever their version or processor: 'x'
    // and 'l' are both Mac, 'W' and 'q' both Windows. Equal codes are not enough, as 'o' with 'o'
    // and 0 with 0 show, since neither is desktop.
    EXPECT_TRUE(PlatformTools::isSameDesktopPlatform('x', 'l'));
    EXPECT_TRUE(PlatformTools::isSameDesktopPlatform('W', 'q'));
    EXPECT_TRUE(PlatformTools::isSameDesktopPlatform('L', 'L'));
    EXPECT_FALSE(PlatformTools::isSameDesktopPlatform('x', 'W'));
    EXPECT_FALSE(PlatformTools::isSameDesktopPlatform('o', 'o'));
    EXPECT_FALSE(PlatformTools::isSameDesktopPlatform(0, 0));
}

TEST(PlatformTools, MacVersionToCode)
{
    const struct {
        unsigned major, minor;
        char code;
    } rows[] = {
        {10, 4, 'x'}, {10, 5, 'c'},  {10, 6, 'f'},  {10, 11, 'E'}, {10, 15, 'k'}, {10, 16, 'r'},
        {10, 17, 'x'}, {11, 0, 'r'}, {12, 7, 't'},  {13, 0, '1'},  {14, 5, '2'},  {15, 2, '3'},
        {16, 0, 'x'}, {26, 1, '4'},  {27, 3, '5'},  {28, 0, 'x'},  {0, 0, 'x'},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PlatformTools::macPlatformConstantForVersion(row.major, row.minor), quint8(row.code))
            << row.major << "." << row.minor;
}

// For 6.1 and 6.2 the server flag separates codes with the same version number, 6.1 being 'Z' or
// 'F'; for 6.0 it makes no difference. Version 10.0 covers several products, so there the product
// name decides, regardless of letter case. Unmatched versions such as 4.0 and 11.0 give the
// abstract 'W', even when the product name says Windows 11.
TEST(PlatformTools, WindowsVersionToCode)
{
    const struct {
        unsigned major, minor;
        bool server;
        const char* product;
        char code;
    } rows[] = {
        {5, 1, false, "", 'p'},
        {5, 2, true, "", 'p'},
        {6, 0, true, "", 'V'},
        {6, 0, false, "", 'V'},
        {6, 1, false, "", 'Z'},
        {6, 1, true, "", 'F'},
        {6, 2, false, "", 'B'},
        {6, 2, true, "", 'G'},
        {6, 3, false, "", 'C'},
        {6, 4, true, "", 'H'},
        {10, 0, false, "Microsoft Windows 10 Pro", 'D'},
        {10, 0, false, "microsoft WINDOWS 11 home", 'z'},
        {10, 0, true, "Windows Server 2016 Datacenter", 'j'},
        {10, 0, true, "Windows Server 2019 Standard", 'j'},
        {10, 0, true, "windows server 2022 standard", 'q'},
        {10, 0, true, "Windows Server 2025 Datacenter", '='},
        {4, 0, false, "", 'W'},
        {11, 0, false, "Windows 11", 'W'},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PlatformTools::winPlatformConstantForVersion(row.major, row.minor, row.server,
                                                               QString::fromUtf8(row.product)),
                  quint8(row.code))
            << row.major << "." << row.minor << " " << row.product;
}

TEST(PlatformTools, OsVersionFromCode)
{
    // A missing part of the version reads as 0: '2' stores only major 14 and yields 14.0. Abstract
    // codes, codes without a record and code 0 all yield 0.0, so that pair means "no version
    // known".
    EXPECT_EQ(PlatformTools::osVersionFromPlatformConstant('k'), std::make_pair(10u, 15u));
    EXPECT_EQ(PlatformTools::osVersionFromPlatformConstant('2'), std::make_pair(14u, 0u));
    EXPECT_EQ(PlatformTools::osVersionFromPlatformConstant('W'), std::make_pair(0u, 0u));
    EXPECT_EQ(PlatformTools::osVersionFromPlatformConstant('M'), std::make_pair(0u, 0u));
    EXPECT_EQ(PlatformTools::osVersionFromPlatformConstant(0), std::make_pair(0u, 0u));
}

TEST(PlatformTools, WindowsVersionFromCodeUsesTheRunningSystem)
{
    // This object is shared by the whole process, so the values set here would leak into later
    // tests without the reset at the end. The checks in between are non-fatal, so a failed one
    // still reaches that reset.
    OSVersion& version = OSVersion::getMutableSystemVersionForTests();
    version.setVersionForTests(14, 5);
    version.patch = 1;
    // 'z' and '=' have a fixed text, whatever the system reports. Other Windows codes, here 'D'
    // and 'w', take major and minor from the running system, giving "14.5"; the patch value 1 does
    // not show up. Codes outside the Windows family give an empty string.
    EXPECT_EQ(PlatformTools::getWindowsVersionFromConstant('z'), QStringLiteral("11.0"));
    EXPECT_EQ(PlatformTools::getWindowsVersionFromConstant('='), QStringLiteral("11.0"));
    EXPECT_EQ(PlatformTools::getWindowsVersionFromConstant('D'), QStringLiteral("14.5"));
    EXPECT_EQ(PlatformTools::getWindowsVersionFromConstant('w'), QStringLiteral("14.5"));
    EXPECT_EQ(PlatformTools::getWindowsVersionFromConstant('x'), QString());
    EXPECT_EQ(PlatformTools::getWindowsVersionFromConstant(0), QString());
    version.resetVersionAfterTests();
}

TEST(PlatformTools, Descriptions)
{
    EXPECT_EQ(PlatformTools::platformDescription(0, QString()), QString());
    EXPECT_EQ(PlatformTools::platformDescription('M', QString()), QString());
    // The device type refines the text only for the iOS code. Both spellings of the TV name work,
    // but the match is case-sensitive, so "appletv" falls back to "Apple iOS". With 'x' the device
    // type is ignored.
    EXPECT_EQ(PlatformTools::platformDescription('o', QStringLiteral("AppleTV")), QStringLiteral("Apple tvOS"));
    EXPECT_EQ(PlatformTools::platformDescription('o', QStringLiteral("Apple TV")), QStringLiteral("Apple tvOS"));
    EXPECT_EQ(PlatformTools::platformDescription('o', QStringLiteral("VisionPro")), QStringLiteral("Apple visionOS"));
    EXPECT_EQ(PlatformTools::platformDescription('o', QStringLiteral("RealityDevice")),
              QStringLiteral("Apple visionOS"));
    EXPECT_EQ(PlatformTools::platformDescription('o', QStringLiteral("appletv")), QStringLiteral("Apple iOS"));
    EXPECT_EQ(PlatformTools::platformDescription('x', QStringLiteral("AppleTV")), QStringLiteral("macOS"));
    EXPECT_EQ(PlatformTools::platformDescriptionMac(), QStringLiteral("macOS"));
    EXPECT_EQ(PlatformTools::platformDescriptionMacIntel(), QStringLiteral("macOS (Intel)"));
    EXPECT_EQ(PlatformTools::platformDescriptionMacPPC(), QStringLiteral("macOS (PPC)"));
    EXPECT_EQ(PlatformTools::platformDescriptionMacSilicon(), QStringLiteral("macOS (Silicon)"));
    EXPECT_EQ(PlatformTools::platformDescriptionWin(), QStringLiteral("Windows"));
}

// Two packings of the version are covered. The short one has a byte each for major, minor and
// patch: 0x0F0200 is 15, 2, 0. The long one has major in the top byte, minor in the next and a
// 16-bit build below, which is why 300 fits in "26.1.300". Windows shows two parts only, so
// 0x0A0105 reads 10.1. Linux shows a version only in the long form, version 0 adds no suffix, and
// a code without a record stays empty whatever the version.
TEST(PlatformTools, DescriptionWithVersion)
{
    const struct {
        char code;
        unsigned version;
        const char* text;
    } rows[] = {
        {'x', 0x0F0200, "macOS (15.2.0)"},
        {'x', 0x0E0503, "macOS (14.5.3)"},
        {'x', 0, "macOS"},
        {'W', 0x0601, "Windows (6.0)"},
        {'W', 0x0A0000, "Windows (10.0)"},
        {'D', 0x0A0105, "Windows 10.0 (10.1)"},
        {'o', (17u << 24) | (2u << 16) | 3u, "Apple iOS (17.2.3)"},
        {'x', (26u << 24) | (1u << 16) | 300u, "macOS (26.1.300)"},
        {'L', 0x050A00, "Linux"},
        {'L', 0x06010000, "Linux (6.1.0)"},
        {'M', 0x0F0200, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PlatformTools::platformDescriptionWithVersion(quint8(row.code), row.version),
                  QString::fromUtf8(row.text))
            << row.code << " " << row.version;
}

// Marks every text of the context "QObject" so a test sees what went through translation.
class MarkingTranslator : public QTranslator {
public:
    // No translation file is loaded, so the base class would report itself as empty; the texts
    // come from translate() instead.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // A null string tells Qt that this translator has no entry, so lookup goes on and ends at
        // the source text. Texts from other contexts thus stay unmarked.
        return qstrcmp(context, "QObject") == 0 ? QStringLiteral("<%1>").arg(QString::fromUtf8(source)) : QString();
    }
};

TEST(PlatformTools, DisplayTextsAreTranslatedWhenAsked)
{
    MarkingTranslator translator;
    // Needs a living QCoreApplication, since translators are registered with it.
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(PlatformTools::platformDescription('k', QString()), QStringLiteral("<macOS 10.15 Catalina>"));
    EXPECT_EQ(PlatformTools::platformDescription('o', QStringLiteral("AppleTV")), QStringLiteral("<Apple tvOS>"));
    // The name and the version suffix go through translation as two separate texts, hence two
    // pairs of marks. The space before the bracket belongs to the suffix.
    EXPECT_EQ(PlatformTools::platformDescriptionWithVersion('W', 0x0A0000), QStringLiteral("<Windows>< (10.0)>"));
    EXPECT_EQ(PlatformTools::platformDescriptionWithVersion('x', 0x0F0200), QStringLiteral("<macOS>< (15.2.0)>"));
    // The long form with a build number is not translated.
    EXPECT_EQ(PlatformTools::platformDescriptionWithVersion('o', (17u << 24) | (2u << 16) | 3u),
              QStringLiteral("<Apple iOS> (17.2.3)"));
    // The records keep their source texts.
    EXPECT_EQ(PlatformTools::supportedPlatforms().value('k').description(), "macOS 10.15 Catalina");
    QCoreApplication::removeTranslator(&translator);
    // The same call gives the plain text again once the translator is gone, so translation happens
    // on every call and no translated text may be cached.
    EXPECT_EQ(PlatformTools::platformDescription('k', QString()), QStringLiteral("macOS 10.15 Catalina"));
}

TEST(PlatformTools, ClientOsTypeAndDeviceTexts)
{
    // Only the three desktop families have a client type; iOS and code 0 give an empty string.
    EXPECT_EQ(PlatformTools::clientOsType('t'), QStringLiteral("OSX"));
    EXPECT_EQ(PlatformTools::clientOsType('w'), QStringLiteral("WIN"));
    EXPECT_EQ(PlatformTools::clientOsType('L'), QStringLiteral("LIN"));
    EXPECT_EQ(PlatformTools::clientOsType('o'), QString());
    EXPECT_EQ(PlatformTools::clientOsType(0), QString());
    // devicePixmapName() matches these exact strings when it picks an icon, so a changed text here
    // needs the same change there.
    EXPECT_EQ(PlatformTools::platformAndroid(), QStringLiteral("Android"));
    EXPECT_EQ(PlatformTools::platformEMMAndroid(), QStringLiteral("EMM Android"));
    EXPECT_EQ(PlatformTools::platformChromeBook(), QStringLiteral("ChromeBook"));
}

TEST(PlatformTools, IconNames)
{
    // iOS has no icon of its own at this level and shares the default with unknown codes and 0.
    // Its devices are told apart by device type in the second table.
    const struct {
        quint8 code;
        const char* name;
    } platforms[] = {
        {'x', ":/IDI_ICON_CLIENT_VIEW_OSX.svg"},         {'W', ":/IDI_ICON_CLIENT_VIEW_WIN.svg"},
        {'Y', ":/IDI_ICON_CLIENT_VIEW_ANDROID_EMM.svg"}, {'A', ":/IDI_ICON_CLIENT_VIEW_CHROMEBOOK.svg"},
        {'L', ":/IDI_ICON_CLIENT_VIEW_LINUX.svg"},       {'o', ":/IDI_ICON_CLIENT_VIEW_DEFAULT.svg"},
        {'M', ":/IDI_ICON_CLIENT_VIEW_DEFAULT.svg"},     {0, ":/IDI_ICON_CLIENT_VIEW_DEFAULT.svg"},
    };
    for (const auto& row : platforms)
        EXPECT_EQ(PlatformTools::platformPixmapName(row.code), QString::fromUtf8(row.name)) << int(row.code);

    // Matching is exact and case-sensitive: "iPhone" shares the iPod icon, while "iphone" gets the
    // generic iOS one. An empty device type also ends at the generic icon.
    const struct {
        const char* deviceType;
        const char* name;
    } devices[] = {
        {"iPad", ":/iPad_Icon.svg"},
        {"iPod", ":/iPod_Icon.svg"},
        {"iPhone", ":/iPod_Icon.svg"},
        {"iphone", ":/iOS_Generic_Icon.svg"},
        {"Android", ":/IDI_ICON_CLIENT_VIEW_ANDROID.svg"},
        {"ChromeBook", ":/IDI_ICON_CLIENT_VIEW_CHROMEBOOK.svg"},
        {"EMM Android", ":/IDI_ICON_CLIENT_VIEW_ANDROID_EMM.svg"},
        {"AppleTV", ":/Apple_TV_Icon.svg"},
        {"Apple TV", ":/Apple_TV_Icon.svg"},
        {"VisionPro", ":/Apple_Vision_Icon.svg"},
        {"RealityDevice", ":/Apple_Vision_Icon.svg"},
        {"", ":/iOS_Generic_Icon.svg"},
    };
    for (const auto& row : devices)
        EXPECT_EQ(PlatformTools::devicePixmapName(QString::fromUtf8(row.deviceType)), QString::fromUtf8(row.name))
            << row.deviceType;
}

TEST(PlatformTools, SmartGroupListFollowsTheOrderColumn)
{
    const auto& list = PlatformTools::getSmartGroupDescriptionAndPlatformList();
    // The position of a letter is the order value of its record: 'x' is at 0, 'g' at 3, 'E' at 13,
    // 'W' at 25 and 'L' at 41. Inserting a platform in the middle shifts the orders of those after
    // it, including the ones listed in the table test.
    const QByteArray expected = "xiXgbadcfhmnyEsevkrt12345WKpVZBCDzFGHIjq=L";
    // Checked first and fatally, so that the later first() and last() calls never run on an empty
    // list.
    ASSERT_EQ(list.size(), expected.size());
    QByteArray codes;
    for (const auto& entry : list)
        codes.append(char(entry.constant));
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(list.first().description, QStringLiteral("macOS"));
    EXPECT_FALSE(list.first().isObsolete);
    EXPECT_EQ(list.last().description, QStringLiteral("Linux"));
    // Collected in list order, so this checks both which entries carry the flag and their
    // sequence; they fill positions 2 to 8.
    QStringList obsolete;
    for (const auto& entry : list) {
        if (entry.isObsolete)
            obsolete.append(QString(QChar(entry.constant)));
    }
    EXPECT_EQ(obsolete, (QStringList{"X", "g", "b", "a", "d", "c", "f"}));
}

TEST(PlatformTools, CodeListsAreTheFamilies)
{
    // The Intel and PPC lists split the 25 Mac codes that have an order, without overlap. 'l' is a
    // Mac code too but is in neither list, so joining the two does not give the whole Mac family.
    EXPECT_EQ(toSet(PlatformTools::getMacIntelPlatformConstants()), codeSet("xiacfhmnyEsevkrt12345"));
    EXPECT_EQ(PlatformTools::getMacIntelPlatformConstants().size(), 21);
    EXPECT_EQ(toSet(PlatformTools::getMacPPCPlatformConstants()), codeSet("Xgbd"));
    EXPECT_EQ(PlatformTools::getMacPPCPlatformConstants().size(), 4);
    // Includes 'w', which has no order and is absent from the smart group list; that is why there
    // are 17 codes here and 16 Windows entries there.
    EXPECT_EQ(toSet(PlatformTools::getWinPlatformConstants()), codeSet("WwKpVZBCDzFGHIjq="));
    EXPECT_EQ(PlatformTools::getWinPlatformConstants().size(), 17);
}

TEST(PlatformTools, FirstUseFromManyThreadsBuildsOneTable)
{
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes to its own existing element and no
    // lock is needed. Growing a vector from inside the threads would be a data race.
    std::vector<const void*> tables(8);
    std::vector<qsizetype> sizes(8);
    for (int i = 0; i < 8; ++i) {
        // The index is captured by value because the loop goes on changing it while threads run;
        // the vectors are captured by reference and outlive the threads through the joins below.
        threads.emplace_back([&, i] {
            tables[i] = &PlatformTools::getSmartGroupDescriptionAndPlatformList();
            sizes[i] = PlatformTools::getSmartGroupDescriptionAndPlatformList().size();
        });
    }
    // Joining makes the threads' writes visible here, so the results may be read only afterwards.
    // A thread still joinable when destroyed would also end the program.
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < 8; ++i) {
        // Equal addresses show that every thread was given the same list object, and the size
        // shows that each saw it fully filled.
        EXPECT_EQ(tables[i], tables[0]);
        EXPECT_EQ(sizes[i], 42);
    }
}

} // namespace
