// The machine fingerprint as the built daemon keeps it: stable across runs and restarts of
// the daemon, a known wrong stored value replaced, and the clear-fingerprint marker beside the
// program consumed at start-up so that the next reading makes a new one. The program is a
// copy of hxcld_rooted in the test's folder, so the marker lies beside it and nowhere shared.
#include "support/CertFactory.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Writes a file below the test's root, making its folders first.
QString putFile(const QString& relative, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(hxtest::tempPath(relative)).absolutePath());
    return hxtest::writeTempFile(relative, bytes);
}

const QByteArray kSerial = "C02DAEMONFP1";

QString expectedFingerprint()
{
    return QString::fromLatin1(QCryptographicHash::hash(kSerial + "1", QCryptographicHash::Sha1).toHex());
}

using hxtest::waitFor;

class HxcldFingerprint : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(hxtest::tempPath("bin"));
        program = hxtest::tempPath("bin/hxcld_rooted");
        ASSERT_TRUE(QFile::copy(QStringLiteral(HX_HXCLD_ROOTED), program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        putFile("sys/class/dmi/id/product_serial", kSerial + "\n");
        // A CA for clients in place: the first certificate check needs no download of it.
        m_factory.createCa(QStringLiteral("Client CA"));
        QDir().mkpath(hxtest::tempPath("private/var/Halvex"));
        putFile("private/var/Halvex/ca_for_clients.crt", m_factory.ca().certificatePem);
        putFile("usr/local/etc/hxcld.plist",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>server</key><string>127.0.0.1</string>"
                              "<key>primaryPort</key><integer>1998</integer></dict></plist>\n");
    }

    QString run(const QStringList& args)
    {
        QProcess process;
        process.start(program, QStringList{hxtest::tempRoot()} + args);
        if (!process.waitForFinished(60000))
            return QStringLiteral("<hung>");
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    void storeFingerprint(const QString& value)
    {
        putFile("Library/Preferences/com.halvex.Client.plist",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>ClientMachineFingerprint</key><string>"
                                  + value.toUtf8() + "</string></dict></plist>\n");
    }

    // Starts the daemon, waits until `done` holds, stops it with SIGTERM.
    void runDaemonUntil(const std::function<bool()>& done)
    {
        QProcess daemon;
        daemon.start(program, {hxtest::tempRoot()});
        ASSERT_TRUE(daemon.waitForStarted(10000));
        const bool reached = waitFor(done, 60000);
        daemon.terminate();
        ASSERT_TRUE(daemon.waitForFinished(30000));
        ASSERT_TRUE(reached) << hxtest::fileContents(logPath()).toStdString();
    }

    static QString logPath() { return hxtest::tempPath("private/var/log/hxcld.log"); }
    static bool logHas(const QByteArray& text) { return hxtest::fileContents(logPath()).contains(text); }

    QString program;
    hxtest::CertFactory m_factory{hxtest::tempPath("certs")};
};

TEST_F(HxcldFingerprint, StableAcrossRunsAndDaemonRestarts)
{
    const QString first = run({"-fingerprint"});
    EXPECT_EQ(first, expectedFingerprint() + "\n");
    EXPECT_EQ(run({"-fingerprint"}), first);
    runDaemonUntil([] { return logHas("Halvex Client "); });
    runDaemonUntil([] { return logHas("Halvex Client "); });
    EXPECT_EQ(run({"-fingerprint"}), first);
    EXPECT_TRUE(hxtest::fileContents(hxtest::tempPath("Library/Preferences/com.halvex.Client.plist"))
                    .contains(expectedFingerprint().toUtf8()));
}

TEST_F(HxcldFingerprint, KnownWrongStoredValueIsReplacedAndLogged)
{
    // The digest of an empty serial number with the Mac suffix.
    storeFingerprint(QStringLiteral("356a192b7913b04c54574d18c28d46e6395428ab"));
    runDaemonUntil([] { return logHas("Halvex Client ") && logHas("Detected a known bad stored fingerprint"); });
    EXPECT_TRUE(logHas("Detected a known bad stored fingerprint: 356a192b7913b04c54574d18c28d46e6395428ab. "
                       "A new fingerprint will generated."));
    EXPECT_EQ(run({"-fingerprint"}), expectedFingerprint() + "\n");
}

TEST_F(HxcldFingerprint, MarkerBesideTheProgramIsConsumedAtStartUp)
{
    const QString kept = QStringLiteral("feedfacefeedfacefeedfacefeedfacefeedface");
    storeFingerprint(kept);
    // Without the marker the stored value stays.
    runDaemonUntil([] { return logHas("Halvex Client "); });
    EXPECT_EQ(run({"-fingerprint"}), kept + "\n");

    const QString marker = hxtest::tempPath("bin/hxcld.clearfingerprint");
    putFile("bin/hxcld.clearfingerprint", "");
    runDaemonUntil([&] { return !QFileInfo::exists(marker); });
    EXPECT_TRUE(logHas("file hxcld.clearfingerprint exists, will recompute fingerprint"));
    EXPECT_EQ(run({"-fingerprint"}), expectedFingerprint() + "\n");
    // -clearStoredFingerprint does the same from the command line.
    storeFingerprint(kept);
    EXPECT_EQ(run({"-clearStoredFingerprint"}), QStringLiteral("fingerprint removed\n"));
    EXPECT_EQ(run({"-fingerprint"}), expectedFingerprint() + "\n");
}

} // namespace
