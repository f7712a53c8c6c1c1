// Receipts and installs of Debian packages with the real dpkg: a package built here with
// dpkg-deb is installed by the Linux installer command into the test root's own dpkg database,
// and the Linux receipts then know it at its version, in dpkg's order; of the states a
// database records for its packages, only the configured ones give a receipt.
#include "core/foundation/ProcessLauncher.h"
#include "core/foundation/SystemRoot.h"
#include "core/installers/InstallerInfo.h"
#include "core/platform/PackageInstallerCommand.h"
#include "core/platform/PackageReceipts.h"
#include "support/DebianPackage.h"
#include "support/FakePackageReceipts.h"
#include "support/QtPrinters.h"
#include "support/RunProgram.h"
#include "support/TestRoot.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class DpkgReceipts : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!hxtest::haveDpkg())
            GTEST_SKIP() << "dpkg is not on this machine";
        for (const char* program : {"/usr/bin/dpkg", "/usr/bin/dpkg-query"})
            HX::ProcessLauncher::allowInTests(QString::fromLatin1(program));
        hxtest::makeDpkgDatabase();
        HX::installPackageReceipts(&HX::nativePackageReceipts());
    }
    void TearDown() override { HX::installPackageReceipts(&hxtest::pkgutilReceipts()); }

    static gpb_installer::InstallerInfo package(const char* identifier, const char* version)
    {
        gpb_installer::InstallerInfo info;
        info.set_unique_identifier(identifier);
        info.set_version(version);
        return info;
    }
};

TEST_F(DpkgReceipts, AnInstalledPackageIsKnownAtItsVersionInDpkgsOrder)
{
    const QString deb = hxtest::buildDebianPackage(hxtest::tempPath(QStringLiteral("build")), QStringLiteral("hx-tool"),
                                                   QStringLiteral("1.0-1"),
                                                   {{QStringLiteral("opt/hx-tool/README"), {"the tool\n"}}});
    ASSERT_FALSE(deb.isEmpty());
    EXPECT_FALSE(HX::packageReceipts().installedVersion(QStringLiteral("hx-tool")).has_value());

    HX::PackageInstallerRun run;
    run.packagePath = deb;
    const HX::ProcessResult installed = HX::runProcess(HX::nativePackageInstallerCommands().installRequest(run));
    ASSERT_TRUE(installed.succeeded()) << installed.standardError.toStdString() << installed.errorText.toStdString();
    EXPECT_TRUE(QFile::exists(HX::systemPath(QStringLiteral("/opt/hx-tool/README")))) << "unpacked into the root";
    EXPECT_EQ(HX::packageReceipts().installedVersion(QStringLiteral("hx-tool")), QStringLiteral("1.0-1"));

    const struct {
        const char* required;
        bool satisfied;
    } cases[] = {
        {"1.0-1", true},
        {"1.0", true},
        {"1.0~rc1-1", true},
        {"1.0-2", false}, // equal to dotted numbers, older in dpkg's order
        {"1:0.1-1", false},
        {"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstallerInfo::isInstallerIDInstalled(package("hx-tool", c.required), true), c.satisfied) << c.required;
    EXPECT_TRUE(InstallerInfo::isInstallerIDInstalled(package("hx-tool", "9"), false));

    // The machine's own database never heard of it.
    EXPECT_NE(hxtest::runProgram(QStringLiteral("/usr/bin/dpkg-query"), {QStringLiteral("--show"), QStringLiteral("hx-tool")}), 0);
}

// dpkg's database keeps packages in every state of their life; only those it has configured
// (held, or with a trigger still to run, included) carry a receipt.
TEST_F(DpkgReceipts, OnlyAConfiguredPackageIsInstalled)
{
    const QString status = HX::systemPath(QStringLiteral("/var/lib/dpkg/status"));
    QFile::remove(status);
    ASSERT_TRUE(QFile::copy(hxtest::testDataPath(QStringLiteral("core/platform/testdata/dpkg-status-states")), status));
    const struct {
        const char* package;
        std::optional<QString> version;
    } cases[] = {
        {"hx-installed", QStringLiteral("1.0-1")},
        {"hx-held", QStringLiteral("2.0-1")},
        {"hx-triggers-pending", QStringLiteral("1.0-1")},
        {"hx-config-files", std::nullopt},
        {"hx-half-installed", std::nullopt},
        {"hx-unpacked", std::nullopt},
        {"hx-half-configured", std::nullopt},
        {"hx-purged", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HX::packageReceipts().installedVersion(QString::fromLatin1(c.package)), c.version) << c.package;
        EXPECT_EQ(InstallerInfo::isInstallerIDInstalled(package(c.package, ""), false), c.version.has_value())
            << c.package;
    }
}

TEST_F(DpkgReceipts, NamesThatAreNoPackageAreNotInstalled)
{
    for (const char* name : {"hx-absent", "dpkg*", "-a", "--list", "hx?tool"})
        EXPECT_FALSE(HX::packageReceipts().installedVersion(QString::fromLatin1(name)).has_value()) << name;
}

} // namespace
