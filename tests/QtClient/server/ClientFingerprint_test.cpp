// The daemon's fingerprint handler: stored values known to be wrong are replaced (and the
// replacement stored), the imaging-mode prefix rule, the clear-fingerprint marker beside the
// program, and clearing. The store is the system settings plist below the test's root.
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/daemon/MainController.h"

#include "core/foundation/MachineIdentity.h"
#include "core/foundation/SystemRoot.h"
#include "core/platform/PlatformServices.h"
#include "support/FakePlatformServices.h"
#include "support/LogFile.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Writes a file below the test's root, making its folders first.
QString putFile(const QString& relative, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(hxtest::tempPath(relative)).absolutePath());
    return hxtest::writeTempFile(relative, bytes);
}

const QString kSerial = QStringLiteral("C02FPTEST123");
// SHA-1 of "1" and of "2": the digests of an empty serial number with the Mac and Windows
// suffixes, as the server has seen them from broken clients.
const QString kMacEmpty = QStringLiteral("356a192b7913b04c54574d18c28d46e6395428ab");
const QString kWinEmpty = QStringLiteral("da4b9237bacccdf19c0760cab7aec4a8359010b0");
const QString kFatal = QStringLiteral("Detected a known bad stored fingerprint");

QString expectedGenerated()
{
    return QString::fromLatin1(QCryptographicHash::hash((kSerial + QStringLiteral("1")).toUtf8(),
                                                        QCryptographicHash::Sha1).toHex());
}

QString storePath()
{
    return hxtest::tempPath(QStringLiteral("Library/Preferences/com.halvex.Client.plist"));
}

// Through the store's own writer: QSettings keeps the file's content cached, and a file
// replaced behind its back with the same size in the same second would not be read again.
void writeStore(const QString& fingerprint)
{
    HX::ClientFingerprint().setStoredFingerprint(fingerprint);
}

QByteArray storeContent()
{
    QFile file(storePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ClientFingerprintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HX::PlatformPropertyValue serial;
        serial.kind = HX::PlatformPropertyValue::Kind::Text;
        serial.text = kSerial;
        platform.setProperty(QStringLiteral("IOPlatformSerialNumber"), serial);
        HX::FingerprintHandler::setProgramFolderForTests(hxtest::tempPath(QStringLiteral("program")));
        QDir().mkpath(hxtest::tempPath(QStringLiteral("program")));
    }

    hxtest::FakePlatformServices platform;
    HX::ClientFingerprint handler;
};

TEST_F(ClientFingerprintTest, KnownWrongStoredValuesAreReplacedAndTheReplacementStored)
{
    struct Row {
        const char* name;
        QString stored;
        bool imaging;
        bool replaced;
    };
    const QString good = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    const Row rows[] = {
        {"a serial-based value is kept", good, false, false},
        {"the empty Mac serial digest", kMacEmpty, false, true},
        {"the empty Windows serial digest", kWinEmpty, false, true},
        {"imaging: the ryx- prefix is kept", QStringLiteral("ryx-4711"), true, false},
        {"imaging: no prefix", good, true, true},
        {"imaging: the prefix in capitals", QStringLiteral("RYX-4711"), true, true},
        {"imaging: the empty Mac digest", kMacEmpty, true, true},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeStore(row.stored);
        handler.forgetCachedFingerprintForTests();
        HX::MainController::m_IsImagingMode = row.imaging;
        hxtest::LogFile log(101, QStringLiteral("row%1.log").arg(index++));
        const QString got = handler.getMachineFingerprint();
        HX::MainController::m_IsImagingMode = false;
        if (!row.replaced) {
            EXPECT_EQ(got, row.stored);
            EXPECT_TRUE(log.containing(kFatal).isEmpty());
            continue;
        }
        EXPECT_EQ(got.toStdString(), expectedGenerated().toStdString());
        EXPECT_EQ(log.containing(kFatal),
                  QStringList{QStringLiteral("FATAL Detected a known bad stored fingerprint: %1. A new fingerprint will generated.")
                                  .arg(row.stored)});
        // The replacement reached the store, not only the cache.
        EXPECT_TRUE(storeContent().contains(expectedGenerated().toUtf8())) << storeContent().toStdString();
        EXPECT_FALSE(storeContent().contains(row.stored.toUtf8()));
    }
}

// The generator never makes a "ryx-" value: in imaging mode the value it made for this
// machine is kept all the same, the same at every call and for a new reader of the store (a
// restart), without a line; a random one (no serial number) too, until it is cleared.
TEST_F(ClientFingerprintTest, ImagingModeKeepsTheValueItGeneratedAndSaysNothing)
{
    for (const bool withSerial : {true, false}) {
        SCOPED_TRACE(withSerial ? "serial-based" : "random");
        std::optional<hxtest::FakePlatformServices> noSerial;
        if (!withSerial)
            noSerial.emplace();
        forgetMachineSerialNumberForTests();
        writeStore(QStringLiteral("ryx-1"));
        handler.forgetCachedFingerprintForTests();
        HX::MainController::m_IsImagingMode = true;
        hxtest::LogFile log(101, withSerial ? QStringLiteral("serial.log") : QStringLiteral("random.log"));
        EXPECT_EQ(handler.getMachineFingerprint(), QStringLiteral("ryx-1"));
        handler.clearStoredFingerprint();
        const QString first = handler.getMachineFingerprint();
        if (withSerial) {
            EXPECT_EQ(first, expectedGenerated());
        }
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(handler.getMachineFingerprint(), first) << i;
        HX::ClientFingerprint restarted;
        EXPECT_EQ(restarted.getMachineFingerprint(), first) << "kept across a restart";
        EXPECT_TRUE(log.containing(kFatal).isEmpty()) << log.messages().join('\n').toStdString();
        EXPECT_LE(log.containing(QStringLiteral("Falling back to a random fingerprint")).size(), 1);
        // Cleared, a random one is made anew.
        handler.clearStoredFingerprint();
        const QString second = handler.getMachineFingerprint();
        EXPECT_EQ(second == first, withSerial);
        HX::MainController::m_IsImagingMode = false;
        if (noSerial) {
            noSerial.reset();
            HX::installPlatformServices(&platform);
        }
        forgetMachineSerialNumberForTests();
    }
}

// An image copied from another machine brings that machine's value and its record: a value
// made from a serial number that is not this machine's is still replaced.
TEST_F(ClientFingerprintTest, ImagingModeReplacesAnotherMachinesGeneratedValue)
{
    const QString other = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    {
        HX::ClientFingerprint writer;
        writer.setStoredFingerprint(other);
    }
    hxtest::writeTempFile(QStringLiteral("Library/Preferences/com.halvex.Client.plist"),
                          storeContent().replace("</dict>", "<key>ClientMachineFingerprintGenerated</key><string>"
                                                                + other.toUtf8() + "</string></dict>"));
    HX::ClientFingerprint reader;
    HX::MainController::m_IsImagingMode = true;
    hxtest::LogFile log;
    EXPECT_EQ(reader.getMachineFingerprint(), expectedGenerated());
    EXPECT_EQ(reader.getMachineFingerprint(), expectedGenerated());
    HX::MainController::m_IsImagingMode = false;
    EXPECT_EQ(log.containing(kFatal).size(), 1);
}

TEST_F(ClientFingerprintTest, ClearingMakesTheNextRequestGenerateAndStore)
{
    writeStore(QStringLiteral("feedfacefeedfacefeedfacefeedfacefeedface"));
    EXPECT_EQ(handler.getMachineFingerprint(), QStringLiteral("feedfacefeedfacefeedfacefeedfacefeedface"));
    handler.clearStoredFingerprint();
    EXPECT_FALSE(storeContent().contains("feedface"));
    EXPECT_EQ(handler.getStoredFingerprint(), QString());
    EXPECT_EQ(handler.getMachineFingerprint(), expectedGenerated());
    // Written, so a process reading the store afresh gets it.
    handler.forgetCachedFingerprintForTests();
    EXPECT_EQ(handler.getStoredFingerprint(), expectedGenerated());
}

TEST_F(ClientFingerprintTest, MarkerBesideTheProgramIsConsumedAndClearsTheStoredValue)
{
    const QString stored = QStringLiteral("feedfacefeedfacefeedfacefeedfacefeedface");
    const QString marker = hxtest::tempPath(QStringLiteral("program/hxcld.clearfingerprint"));
    EXPECT_EQ(HX::FingerprintHandler::clearFingerprintMarkerPath(), marker);
    writeStore(stored);

    // Without the marker nothing changes.
    hxtest::LogFile log;
    handler.processClearFingerprintFile();
    EXPECT_EQ(handler.getMachineFingerprint(), stored);
    EXPECT_TRUE(log.containing(QStringLiteral("hxcld.clearfingerprint")).isEmpty());

    putFile(QStringLiteral("program/hxcld.clearfingerprint"), "");
    handler.processClearFingerprintFile();
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_EQ(log.containing(QStringLiteral("hxcld.clearfingerprint")),
              QStringList{QStringLiteral("INFO file hxcld.clearfingerprint exists, will recompute fingerprint")});
    EXPECT_EQ(handler.getMachineFingerprint(), expectedGenerated());

    // Consumed: a second pass leaves the new value alone.
    handler.processClearFingerprintFile();
    handler.forgetCachedFingerprintForTests();
    EXPECT_EQ(handler.getMachineFingerprint(), expectedGenerated());
}

} // namespace
