// Installing a fileset's package: the installer's command line and environment, its log, the
// receipt written for packages that leave none, the success and failure markers, and the
// clean-up of the package and its flat-package staging folder. The installer is a scripted fake.
#include "support/FakePackageInstallerCommands.h"
#include "support/DataRoot.h"
#include "support/FakeAccountDatabase.h"
#include "support/FakeProcessLauncher.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/installers/InstallerSupport.h"
#include "QtClient/settings/PathTool.h"

#include "core/foundation/Logger.h"
#include "core/foundation/PListDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using hxtest::FakeProcessLauncher;

const QString kLaunchctl = QStringLiteral("/bin/launchctl");
const QString kPkgutil = QStringLiteral("/usr/sbin/pkgutil");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void touch(const QString& path, const QByteArray& content = "payload")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

gpb_installer::InstallerInfo describing(const char* identifier, const char* version)
{
    gpb_installer::InstallerInfo info;
    info.set_unique_identifier(identifier);
    info.set_version(version);
    return info;
}

class InstallerSupportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousThreshold = dlog_get_threshold();
        dlog_hold_threshold_for_tests(50);
        launcher.setResult(kLaunchctl, FakeProcessLauncher::exited("installer: The install was successful.\n"));
        launcher.setResult(kPkgutil, FakeProcessLauncher::exited({}, 1, "No receipt"));
        installers = HX::PathTool::getInstallersFolder();
    }
    void TearDown() override
    {
        dlog_release_threshold_for_tests();
        dlog_set_threshold(previousThreshold);
    }

    QList<FakeProcessLauncher::Call> installerCalls() const
    {
        QList<FakeProcessLauncher::Call> found;
        for (const auto& call : launcher.calls())
            if (call.program == kLaunchctl)
                found << call;
        return found;
    }

    int previousThreshold = 0;
    hxtest::DataRoot dataRoot;
    hxtest::FakeAccountDatabase accounts;
    FakeProcessLauncher launcher;
    HX::FilesetContainer revision{nullptr, 812, 3, 40, QStringLiteral("Tool"), QStringLiteral("3"), kFSDownloaded, 0};
    QString installers;
};

TEST_F(InstallerSupportTest, NobodySignedInRunsTheInstallerAsRootWithAFixedCommandLine)
{
    const QString package = installers + "/Tool.pkg";
    touch(package);
    EXPECT_EQ(InstallerSupport::installPackage(revision, package, "Tool", {"--ignored", "x"}, describing("", "")), 0);

    const auto calls = installerCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].arguments, QStringList({"asuser", "0", "/usr/sbin/installer", "-pkg", package, "-target", "/",
                                               "-verboseR", "-allowUntrusted"}));
    EXPECT_FALSE(calls[0].inheritEnvironment);
    EXPECT_EQ(calls[0].environment,
              (QMap<QString, QString>{{"USER", "root"}, {"PATH", "/usr/bin:/bin:/usr/sbin:/sbin"}}));
    EXPECT_GT(calls[0].timeoutMs, 0) << "the wait is bounded";

    EXPECT_EQ(readAll(InstallerSupport::installerLogFolder() + "/812.log"), "installer: The install was successful.\n");
    EXPECT_FALSE(QFileInfo::exists(package)) << "the package is deleted after the run";
}

TEST_F(InstallerSupportTest, ThePortalShowsWhichPackageIsBeingInstalled)
{
    KioskServerController* portal = HX::Catalog::instance()->kioskServer()->controller();
    QStringList texts;
    const auto watch = QObject::connect(portal, &KioskServerController::stateChanged,
                                        [&](const gpb_kiosk::ControllerState& state) {
                                            texts.append(QString::fromStdString(state.status_text()));
                                        });
    const QString package = installers + "/Tool.pkg";
    touch(package);
    EXPECT_EQ(InstallerSupport::installPackage(revision, package, "Tool", {}, describing("", "")), 0);
    QObject::disconnect(watch);
    EXPECT_TRUE(texts.contains(QStringLiteral("Installing Tool"))) << texts.join(" | ").toStdString();
}

TEST_F(InstallerSupportTest, TheSignedInUserAndDebugLoggingShapeTheCommand)
{
    accounts.addUser("ada", 501, 20);
    accounts.addLogin("ada", "console");
    dlog_hold_threshold_for_tests(99);
    const QString package = installers + "/Tool.pkg";
    touch(package);
    InstallerSupport::installPackage(revision, package, "Tool", {}, describing("", ""));
    const auto calls = installerCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].arguments.mid(0, 2), QStringList({"asuser", "501"}));
    EXPECT_EQ(calls[0].arguments.last(), "-dumplog");
    EXPECT_EQ(calls[0].environment.value("USER"), "ada");
}

TEST_F(InstallerSupportTest, AMissingPackageFailsBeforeAnythingRuns)
{
    hxtest::LogFile log;
    const QString package = installers + "/Gone.pkg";
    EXPECT_EQ(InstallerSupport::installPackage(revision, package, "Gone", {}, describing("", "")), -1);
    EXPECT_TRUE(installerCalls().isEmpty());
    EXPECT_EQ(log.containing("InstallerSupport::installPackage: " + package + " doesn't exist").size(), 1);
    EXPECT_EQ(log.containing("An error occurred while deleting " + package).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(InstallerSupport::successMarkerPath()));
    EXPECT_FALSE(QFileInfo::exists(InstallerSupport::failureMarkerPath()));
}

TEST_F(InstallerSupportTest, OnLinuxOnlyDebianPackagesReachTheInstaller)
{
    hxtest::NativePackageInstallerCommands linuxInstaller;
    launcher.setResult(QStringLiteral("/usr/bin/dpkg"), FakeProcessLauncher::exited("Setting up tool (1.0) ...\n"));
    hxtest::LogFile log;
    const QString pkg = installers + "/Tool.pkg";
    touch(pkg);
    EXPECT_EQ(InstallerSupport::installPackage(revision, pkg, "Tool", {}, describing("", "")),
              InstallerSupport::kNotOnThisPlatform);
    EXPECT_TRUE(launcher.calls().isEmpty()) << "nothing runs for a package this platform cannot take";
    EXPECT_EQ(log.containing(pkg + " cannot be installed on this platform").size(), 1);
    EXPECT_TRUE(QFileInfo::exists(InstallerSupport::failureMarkerPath()));
    EXPECT_FALSE(QFileInfo::exists(pkg));

    const QString deb = installers + "/tool_1.0_all.deb";
    touch(deb);
    EXPECT_EQ(InstallerSupport::installPackage(revision, deb, "Tool", {}, describing("", "")), 0);
    ASSERT_EQ(launcher.calls().size(), 1);
    EXPECT_EQ(launcher.calls()[0].program, "/usr/bin/dpkg");
    EXPECT_EQ(launcher.calls()[0].arguments.last(), deb);
    EXPECT_EQ(readAll(InstallerSupport::installerLogFolder() + "/812.log"), "Setting up tool (1.0) ...\n");
    EXPECT_TRUE(QFileInfo::exists(InstallerSupport::successMarkerPath()));
    EXPECT_FALSE(QFileInfo::exists(InstallerSupport::failureMarkerPath()));
}

TEST_F(InstallerSupportTest, AnArchiveIsUnpackedAndItsPackageInstalled)
{
    // The fake tar leaves what the archive held beside it.
    QStringList unpacked;
    launcher.setHandler([&](const FakeProcessLauncher::Call& call) {
        if (call.program == "/usr/bin/tar") {
            for (const QString& name : unpacked)
                touch(call.workingDirectory + "/" + name);
            return FakeProcessLauncher::exited();
        }
        if (call.program == kLaunchctl)
            return FakeProcessLauncher::exited("ok\n");
        return FakeProcessLauncher::exited({}, 1);
    });
    const QString folder = installers + "/Bundle";
    const QString archive = folder + "/Bundle.TAR";
    touch(archive);
    unpacked = {"Tool.pkg", "Readme.PKG"};
    EXPECT_EQ(InstallerSupport::installPackage(revision, archive, "Bundle", {}, describing("", "")), 0);
    const auto calls = installerCalls();
    ASSERT_EQ(calls.size(), 1) << "capital letters in the archive's ending still make it an archive";
    EXPECT_EQ(calls[0].arguments.value(4), folder + "/Tool.pkg") << "the package ending is matched exactly";
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << "the archive and everything it held are gone";

    hxtest::LogFile log;
    touch(archive);
    unpacked.clear();
    EXPECT_EQ(InstallerSupport::installPackage(revision, archive, "Bundle", {}, describing("", "")), -1);
    EXPECT_EQ(installerCalls().size(), 1);
    EXPECT_EQ(log.containing("Error in decompression of " + archive).size(), 1);
}

TEST_F(InstallerSupportTest, TheMarkersTellTheLastRunOfAnyRevision)
{
    const QString package = installers + "/Tool.pkg";
    touch(package);
    launcher.setResult(kLaunchctl, FakeProcessLauncher::exited("installer: failed\n", 1));
    EXPECT_EQ(InstallerSupport::installPackage(revision, package, "Tool", {}, describing("", "")), 1);
    EXPECT_EQ(readAll(InstallerSupport::failureMarkerPath()), ".failure");
    EXPECT_FALSE(QFileInfo::exists(InstallerSupport::successMarkerPath()));

    touch(package);
    launcher.setResult(kLaunchctl, FakeProcessLauncher::exited("ok\n"));
    HX::FilesetContainer other(nullptr, 900, 1, 41, "Other", "1", kFSDownloaded, 0);
    EXPECT_EQ(InstallerSupport::installPackage(other, package, "Other", {}, describing("", "")), 0);
    EXPECT_EQ(readAll(InstallerSupport::successMarkerPath()), ".success");
    EXPECT_FALSE(QFileInfo::exists(InstallerSupport::failureMarkerPath()));
    EXPECT_EQ(readAll(InstallerSupport::installerLogFolder() + "/812.log"), "installer: failed\n")
        << "each revision keeps the log of its own last run";

    touch(package);
    launcher.setResult(kLaunchctl, FakeProcessLauncher::timedOut());
    EXPECT_NE(InstallerSupport::installPackage(revision, package, "Tool", {}, describing("", "")), 0)
        << "an installer that never ended is no success";
    EXPECT_TRUE(QFileInfo::exists(InstallerSupport::failureMarkerPath()));
}

TEST_F(InstallerSupportTest, AReceiptIsWrittenOnlyForPackagesThatLeaveNone)
{
    const QString receipt = InstallerSupport::receiptsFolder() + "/com.example.tool.plist";
    const QString package = installers + "/Tool.pkg";

    touch(package);
    ASSERT_EQ(InstallerSupport::installPackage(revision, package, "Tool", {}, describing("com.example.tool", "2.1")), 0);
    const QByteArray text = readAll(receipt);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC"));
    EXPECT_TRUE(text.endsWith("</plist>\n"));
    EXPECT_TRUE(text.contains("        <key>PackageIdentifier</key>\n        <string>com.example.tool</string>\n"));
    EXPECT_TRUE(text.contains("<key>PackageFileName</key>\n        <string>Tool.pkg</string>"));
    EXPECT_TRUE(QRegularExpression("<date>\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ</date>").match(text).hasMatch());
    const PListDocument parsed(text);
    EXPECT_EQ(parsed.value("PackageVersion").toString(), "2.1");
    EXPECT_EQ(parsed.value("InstallProcessName").toString(), "installer");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(receipt).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(QFileInfo(InstallerSupport::receiptsFolder() + "/com.example.tool.bom").size(), 0);

    // A receipt the system already knows: nothing written.
    QFile::remove(receipt);
    launcher.setResult(kPkgutil, FakeProcessLauncher::exited(
                                     "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>pkgid</key>"
                                     "<string>com.example.tool</string><key>pkg-version</key><string>2.1</string>"
                                     "</dict></plist>"));
    touch(package);
    EXPECT_EQ(InstallerSupport::installPackage(revision, package, "Tool", {}, describing("com.example.tool", "2.1")), 0);
    EXPECT_FALSE(QFileInfo::exists(receipt));

    // Outside text cannot reshape the receipt or place it elsewhere.
    launcher.setResult(kPkgutil, FakeProcessLauncher::exited({}, 1));
    touch(package);
    EXPECT_EQ(InstallerSupport::installPackage(revision, package, "Tool", {}, describing("com.example.tool", "1</string>")),
              0);
    EXPECT_EQ(PListDocument(readAll(receipt)).value("PackageVersion").toString(), "1</string>");
    touch(package);
    EXPECT_EQ(InstallerSupport::installPackage(revision, package, "Tool", {}, describing("../../etc/x", "1")),
              InstallerSupport::kReceiptFailed);
}

TEST_F(InstallerSupportTest, AFlatPackageStagingFolderGoesWhenOnlyFinderLeftoversRemain)
{
    struct Case {
        const char* name;
        QString folder;
        QStringList extra;
        bool removed;
    };
    const Case cases[] = {
        {"staging folder with a .DS_Store", installers + "/FlatPackage-Tool", {".DS_Store"}, true},
        {"staging folder with another file", installers + "/FlatPackage-Tool", {"notes.txt"}, false},
        {"staging folder with a subfolder", installers + "/FlatPackage-Tool", {"sub/.keep"}, false},
        {"one level deeper", installers + "/deeper/FlatPackage-Tool", {}, false},
        {"outside the installers folder", hxtest::tempPath("elsewhere/FlatPackage-Tool"), {}, false},
        {"another name", installers + "/Staging-Tool", {}, false},
    };
    for (const Case& c : cases) {
        QDir(c.folder).removeRecursively();
        const QString package = c.folder + "/Tool.pkg";
        touch(package);
        for (const QString& extra : c.extra)
            touch(c.folder + "/" + extra);
        InstallerSupport::installPackage(revision, package, "Tool", {}, describing("", ""));
        EXPECT_NE(QFileInfo::exists(c.folder), c.removed) << c.name;
    }
}

TEST_F(InstallerSupportTest, ASoftwareUpdateSucceedsWhenAnyPackageDoes)
{
    struct Case {
        const char* name;
        QList<int> codes;
        int result;
    };
    const Case cases[] = {
        {"first fails, second succeeds", {3, 0}, 0},
        {"both fail: the last failure", {3, 7}, 7},
        {"empty list", {}, -1},
    };
    for (const Case& c : cases) {
        const QString staging = installers + "/SU-1/";
        gpb_installer::InstallerInfoList list;
        int index = 0;
        for (int code : c.codes) {
            auto* info = list.add_installer_info_list();
            const QString pkg = QStringLiteral("p%1.pkg").arg(index++);
            info->set_pkg_name(pkg.toStdString());
            touch(staging + pkg);
            launcher.setResult(kLaunchctl, QStringList({"asuser", "0", "/usr/sbin/installer", "-pkg", staging + pkg,
                                                        "-target", "/", "-verboseR", "-allowUntrusted"}),
                               FakeProcessLauncher::exited({}, code));
        }
        list.add_installer_info_list(); // no name: skipped
        EXPECT_EQ(InstallerSupport::installSoftwareUpdatePackages(revision, "Update", "SU-1", list), c.result) << c.name;
        EXPECT_FALSE(QFileInfo::exists(staging)) << c.name;
    }
}

} // namespace
