#include "core/foundation/MachineIdentity.h"

#include "core/foundation/Logger.h"
#include "core/foundation/SystemRoot.h"
#include "core/foundation/Utilities.h"
#include "core/platform/OSVersion.h"
#include "support/FakePlatformServices.h"
#include "support/TestRoot.h"
#include "ChildRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <string>

namespace {

const QString kSerialKey = QStringLiteral("IOPlatformSerialNumber");
const char kFingerprintLine[] = "FINGERPRINT=";

void installSystemVersion(const char* fixture)
{
    const QString path = HX::systemPath(QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(hxtest::testDataPath(QStringLiteral("core/platform/testdata/") + QLatin1String(fixture)),
                            path));
}

void writeFile(const QString& path, const QByteArray& content)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

HX::PlatformPropertyValue text(const QString& value)
{
    HX::PlatformPropertyValue property;
    property.kind = HX::PlatformPropertyValue::Kind::Text;
    property.text = value;
    return property;
}

bool isFingerprint(const QString& value)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{40}$"));
    return shape.match(value).hasMatch();
}

// The fingerprint that a child process printed.
QString fingerprintOf(const hxtest::ChildResult& child)
{
    const QString out = QString::fromUtf8(child.out);
    const QRegularExpression line(QStringLiteral("FINGERPRINT=(\\S*)"));
    const QRegularExpressionMatch match = line.match(out);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The test listener gives every test a fresh version record and serial-number cache.
class MachineIdentity : public ::testing::Test {};

TEST_F(MachineIdentity, ReleasePredicatesOnSonoma)
{
    installSystemVersion("SystemVersion-14.5.plist");
    EXPECT_TRUE(getIsVentura(true));
    EXPECT_FALSE(getIsVentura(false));
    EXPECT_TRUE(getIsSonoma(false));
    EXPECT_TRUE(getIsSonoma(true));
    EXPECT_FALSE(getIsSequoia(true));
    EXPECT_FALSE(getIsTahoe(true));
    EXPECT_FALSE(getIsGoldenGate(true));
    for (bool orLater : {false, true}) {
        EXPECT_FALSE(getIsWin10(orLater));
        EXPECT_FALSE(getIsWin11(orLater));
        EXPECT_FALSE(getIsWinServer2016(orLater));
        EXPECT_FALSE(getIsWinServer2019(orLater));
        EXPECT_FALSE(getIsWinServer2022(orLater));
        EXPECT_FALSE(getIsWinServer2025(orLater));
    }
}

TEST_F(MachineIdentity, WindowsPredicatesStillReadTheSystemVersion)
{
    installSystemVersion("SystemVersion-14.5.plist");
    EXPECT_FALSE(getIsWin11(true));
    EXPECT_EQ(OSVersion::singleton_version.major, 14u);
}

TEST_F(MachineIdentity, TestVersionAndResetReachThePredicates)
{
    installSystemVersion("SystemVersion-14.5.plist");
    OSVersion& version = OSVersion::getMutableSystemVersionForTests();
    version.setVersionForTests(26, 0);
    EXPECT_TRUE(getIsTahoe(false));
    EXPECT_TRUE(getIsSequoia(true));
    EXPECT_FALSE(getIsGoldenGate(true));
    EXPECT_EQ(clientPlatformTypeFromSystemVersion(), quint8('4'));

    version.resetVersionAfterTests();
    EXPECT_FALSE(getIsTahoe(false));
    EXPECT_TRUE(getIsSonoma(false));
    EXPECT_EQ(clientPlatformTypeFromSystemVersion(), quint8('2'));
}

TEST_F(MachineIdentity, PlatformCodeOfACompatibilityVersion)
{
    // The system reports 10.16.1; the record reads 11.1.0, which maps to Big Sur as 10.16 would.
    installSystemVersion("SystemVersion-10.16.1-compat.plist");
    EXPECT_EQ(clientPlatformTypeFromSystemVersion(), quint8('r'));
}

TEST_F(MachineIdentity, PlatformCodeOfAnUnreadableVersionIsGenericMac)
{
    EXPECT_EQ(clientPlatformTypeFromSystemVersion(), quint8('x'));
}

TEST_F(MachineIdentity, UpdatePlatformByTitle)
{
    const struct {
        const char* title;
        gpb_installer::Platform platform;
    } rows[] = {
        {"iPadOS 17.5", gpb_installer::kIpadosMDM},
        {"iPadOS and tvOS 17.5", gpb_installer::kIpadosMDM},
        {"tvOS 17.5", gpb_installer::kTvosMDM},
        {"Apple TVOS 9.2", gpb_installer::kTvosMDM},
        {"visionOS 1.2", gpb_installer::kVisionosMDM},
        {"tvOS and visionOS", gpb_installer::kTvosMDM},
        {"ipados 17.5", gpb_installer::kIosMDM},
        {"TVOS 17", gpb_installer::kIosMDM},
        {"iOS 17.5", gpb_installer::kIosMDM},
        {"", gpb_installer::kIosMDM},
    };
    for (const auto& row : rows)
        EXPECT_EQ(updatePlatformByTitle(QString::fromUtf8(row.title)), row.platform) << row.title;
}

TEST_F(MachineIdentity, VppCapable)
{
    EXPECT_TRUE(getIsVPPCapable());
}

TEST_F(MachineIdentity, SerialNumberIsReadOncePerProcess)
{
    hxtest::FakePlatformServices platform;
    platform.setProperty(kSerialKey, text(QStringLiteral("C02XK1ABJG5H")));
    EXPECT_EQ(machineSerialNumber(), QStringLiteral("C02XK1ABJG5H"));
    platform.setProperty(kSerialKey, text(QStringLiteral("OTHER")));
    EXPECT_EQ(machineSerialNumber(), QStringLiteral("C02XK1ABJG5H"));
}

TEST_F(MachineIdentity, FingerprintFromTheSerialIsStable)
{
    hxtest::FakePlatformServices platform;
    platform.setProperty(kSerialKey, text(QStringLiteral("C02XK1ABJG5H")));
    const QString first = generateMachineFingerprint();
    EXPECT_TRUE(isFingerprint(first)) << first.toStdString();
    EXPECT_EQ(first, HX::Utilities::sha1("C02XK1ABJG5H1"));
    EXPECT_EQ(generateMachineFingerprint(), first);
}

TEST_F(MachineIdentity, FingerprintWithoutASerialIsRandomAndLogged)
{
    hxtest::FakePlatformServices platform;
    platform.setProperty(kSerialKey, text(QString()));
    dlog_init(QString(), DEBUG, true, "test");
    ::testing::internal::CaptureStdout();
    const QString first = generateMachineFingerprint();
    const QString second = generateMachineFingerprint();
    const std::string log = ::testing::internal::GetCapturedStdout();

    EXPECT_TRUE(machineSerialNumber().isEmpty());
    EXPECT_TRUE(isFingerprint(first)) << first.toStdString();
    EXPECT_TRUE(isFingerprint(second)) << second.toStdString();
    EXPECT_NE(first, second);
    // The stored values that the client treats as bad can never come out.
    for (const QString& value : {first, second}) {
        EXPECT_NE(value, HX::Utilities::sha1("1"));
        EXPECT_NE(value, HX::Utilities::sha1("2"));
    }
    const std::string line = "Failed to get the serial number of this machine. Falling back to a random fingerprint.";
    const size_t once = log.find(line);
    ASSERT_NE(once, std::string::npos) << log;
    EXPECT_NE(log.find(line, once + line.size()), std::string::npos) << "each call logs: " << log;
}

TEST_F(MachineIdentity, FingerprintWithoutAPlatformDevice)
{
    hxtest::FakePlatformServices platform;
    platform.setHasPlatformExpertDevice(false);
    EXPECT_TRUE(machineSerialNumber().isEmpty());
    EXPECT_NE(generateMachineFingerprint(), generateMachineFingerprint());
}

// Runs only as a child of the tests below: prints the fingerprint that the native platform
// layer gives, below the test's own root with a given serial, or on the real machine.
TEST(MachineIdentityChild, PrintFingerprint)
{
    if (!qEnvironmentVariableIsSet("HX_FINGERPRINT_CHILD"))
        GTEST_SKIP() << "child helper";
    const QByteArray serial = qgetenv("HX_FINGERPRINT_CHILD_SERIAL");
    if (serial.isEmpty())
        HX::setSystemRoot(QStringLiteral("/"));
    else
        writeFile(HX::systemPath(QStringLiteral("/sys/class/dmi/id/product_serial")), serial + "\n");
    std::printf("SERIAL_EMPTY=%d\n%s%s\n", machineSerialNumber().isEmpty() ? 1 : 0, kFingerprintLine,
                qPrintable(generateMachineFingerprint()));
    std::fflush(stdout);
}

TEST_F(MachineIdentity, FingerprintIsStableAcrossProcesses)
{
    QStringList seen;
    for (int run = 0; run < 2; ++run) {
        const auto child = hxtest::runThisBinary(
            "MachineIdentityChild.PrintFingerprint",
            {{"HX_FINGERPRINT_CHILD", "1"}, {"HX_FINGERPRINT_CHILD_SERIAL", "C02TESTSERIAL"}});
        ASSERT_TRUE(child.finished);
        ASSERT_EQ(child.exitCode, 0) << child.out.toStdString() << child.err.toStdString();
        seen.append(fingerprintOf(child));
    }
    EXPECT_EQ(seen.at(0), HX::Utilities::sha1("C02TESTSERIAL1"));
    EXPECT_EQ(seen.at(1), seen.at(0));
}

TEST_F(MachineIdentity, FingerprintOfThisMachineIsStableAcrossProcesses)
{
    QStringList seen;
    for (int run = 0; run < 2; ++run) {
        const auto child = hxtest::runThisBinary("MachineIdentityChild.PrintFingerprint", {{"HX_FINGERPRINT_CHILD", "1"}});
        ASSERT_TRUE(child.finished);
        ASSERT_EQ(child.exitCode, 0) << child.out.toStdString() << child.err.toStdString();
        if (child.out.contains("SERIAL_EMPTY=1"))
            GTEST_SKIP() << "this machine reports no serial number and no machine id";
        seen.append(fingerprintOf(child));
    }
    EXPECT_TRUE(isFingerprint(seen.at(0))) << seen.at(0).toStdString();
    EXPECT_EQ(seen.at(1), seen.at(0));
}

} // namespace
