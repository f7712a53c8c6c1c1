/*
 * Runs InstallerInfo against real files in a temp folder and fake versions of what lies outside
 * it: launched programs and the application metadata query. The fakes are locals that are never
 * passed to the code under test, so each must be built before the call it is to answer and stay
 * alive during it. The helpers build folders, property lists, receipts and query rows, and the
 * tests compare results with tables or fixed values. Several tests also look at the launcher's
 * recorded calls, which shows when a program is started at all and with what timeout.
 */
#include "core/foundation/PListDocument.h"
#include "core/installers/InstallerInfo.h"
#include "support/FakeApplicationBundleQuery.h"
#include "support/FakeProcessLauncher.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QDateTime>
#include <QDir>
#include <QFutureInterface>
#include <QFutureWatcher>

#include <gtest/gtest.h>

namespace {

using hxtest::FakeProcessLauncher;

// Writes a property list, making its parent folders first, and replaces a list already at that
// path; the restart test depends on this when it saves the same Info.plist again. ASSERT needs a
// function returning void, and a failure here leaves only this helper: the calling test goes on.
void savePlist(const QString& path, const QVariantMap& values)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(PListDocument(values).save(path, true));
}

// Parents are made too, and a folder that already exists counts as success, so nested calls can
// build up one bundle step by step. EXPECT is used because the function returns a value; the path
// comes back even if the folder could not be made.
QString makeFolder(const QString& relative)
{
    const QString path = hxtest::tempPath(relative);
    EXPECT_TRUE(QDir().mkpath(path));
    return path;
}

// Being recognised and having a type are separate answers: a plain file named .mpkg is recognised,
// yet its type stays Unknown. Being a folder changes the type for .pkg and .mpkg but not for .deb,
// and the suffix is matched with its case, so SHOUT.PKG is not recognised.
TEST(InstallerInfoTest, TypeDetection)
{
    const struct {
        const char* name;
        bool folder;
        bool recognised;
        InstallerInfo::InstallerType type;
    } cases[] = {
        {"flat.pkg", false, true, InstallerInfo::Pkg},
        {"bundle.pkg", true, true, InstallerInfo::FolderPkg},
        {"meta.mpkg", true, true, InstallerInfo::FolderMpkg},
        {"file.mpkg", false, true, InstallerInfo::Unknown},
        {"SHOUT.PKG", false, false, InstallerInfo::Unknown},
        {"setup.msi", false, true, InstallerInfo::Msi},
        {"folder.deb", true, true, InstallerInfo::Deb},
        {"tool.deb", false, true, InstallerInfo::Deb},
        {"disk.dmg", false, false, InstallerInfo::Unknown},
        {"noextension", false, false, InstallerInfo::Unknown},
    };
    // The rows share one temp folder, so a file row and a folder row must not use the same name.
    for (const auto& c : cases) {
        const QString path = c.folder ? makeFolder(QString::fromLatin1(c.name))
                                      : hxtest::writeTempFile(QString::fromLatin1(c.name), "x");
        const InstallerInfo info(path);
        EXPECT_EQ(info.isInstallerPackage, c.recognised) << c.name;
        EXPECT_EQ(info.type, c.type) << c.name;
        EXPECT_EQ(info.name, QString::fromLatin1(c.name));
        EXPECT_EQ(info.path, path);
    }
    // A package that is recognised but of Unknown type gives an empty list.
    EXPECT_EQ(InstallerInfo(hxtest::writeTempFile(QStringLiteral("only.mpkg"), "x")).getInstallerInfoList().installer_info_list_size(), 0);
    EXPECT_EQ(InstallerInfo::installerTypeStr(InstallerInfo::FolderMpkg), QStringLiteral("folder_mpkg"));
    EXPECT_EQ(InstallerInfo::installerTypeStr(InstallerInfo::Unknown), QStringLiteral("unknown"));
}

// Equal versions count as true, so a pair that is true both ways, such as "1.a" and "1.0",
// compares equal. Parts are compared as numbers from the left and the first difference decides: 10
// beats 9 in "1.10" against "1.9", and 3 beats 2 in "3.0" against "2.99.99" whatever follows.
TEST(InstallerInfoTest, DottedVersionOrder)
{
    const struct {
        const char* installed;
        const char* required;
        bool newerOrEqual;
    } cases[] = {
        {"10.0", "9.9", true},
        {"1.10", "1.9", true},
        {"1.9", "1.10", false},
        {"1.a", "1.0", true}, // parts that are not numbers count 0
        {"1.0", "1.a", true},
        {"1.2", "1.2.5", false}, // the parts a shorter version lacks count 0
        {"2", "2.0.1", false},
        {"2", "2.0.0", true},
        {"1.2.5", "1.2", true},
        {"1.2.0", "1.2", true},
        {"0.9", "", true}, // an empty requirement is met by anything
        {"", "0.1", false},
        {"3.0", "2.99.99", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstallerInfo::_isInstalledNewerOrEqualVersion(QString::fromLatin1(c.installed), QString::fromLatin1(c.required)),
                  c.newerOrEqual)
            << c.installed << " against " << c.required;
}

// The version is set even when it is "", so the message carries an empty version and not an absent
// one.
gpb_installer::InstallerInfo receipt(const char* identifier, const char* version)
{
    gpb_installer::InstallerInfo info;
    info.set_unique_identifier(identifier);
    info.set_version(version);
    return info;
}

QByteArray pkgutilPlist(const QString& pkgid, const QString& version)
{
    return PListDocument(QVariantMap{{QStringLiteral("pkgid"), pkgid}, {QStringLiteral("pkg-version"), version}}).toData(true);
}

// The second argument of isInstallerIDInstalled says whether the version matters. With false a
// receipt is enough; with true the installed version must also be equal to or newer than the one
// in the message.
TEST(InstallerInfoTest, ReceiptQueryAsksPkgutil)
{
    FakeProcessLauncher launcher;
    // A result belongs to a program together with its arguments, so each identifier gets its own
    // answer.
    launcher.setResult(QStringLiteral("/usr/sbin/pkgutil"), {QStringLiteral("--pkg-info-plist"), QStringLiteral("com.example.app")},
                       FakeProcessLauncher::exited(pkgutilPlist(QStringLiteral("com.example.app"), QStringLiteral("1.2"))));
    // The exit code is not looked at, nor is a wait that ran out: the output decides.
    launcher.setResult(QStringLiteral("/usr/sbin/pkgutil"), {QStringLiteral("--pkg-info-plist"), QStringLiteral("com.example.slow")},
                       FakeProcessLauncher::timedOut(pkgutilPlist(QStringLiteral("com.example.slow"), QStringLiteral("3"))));
    // This output is not a property list, so it yields no receipt.
    launcher.setResult(QStringLiteral("/usr/sbin/pkgutil"), {QStringLiteral("--pkg-info-plist"), QStringLiteral("com.example.none")},
                       FakeProcessLauncher::exited("No receipt for 'com.example.none' found at '/'.\n", 1));

    // Version 9 is far above the installed 1.2 but is not compared here.
    EXPECT_TRUE(InstallerInfo::isInstallerIDInstalled(receipt("com.example.app", "9"), false));
    EXPECT_TRUE(InstallerInfo::isInstallerIDInstalled(receipt("com.example.app", "1.2"), true));
    EXPECT_TRUE(InstallerInfo::isInstallerIDInstalled(receipt("com.example.app", "1.1.9"), true));
    // 1.2 has no third part, which counts 0 and is less than 5.
    EXPECT_FALSE(InstallerInfo::isInstallerIDInstalled(receipt("com.example.app", "1.2.5"), true));
    EXPECT_TRUE(InstallerInfo::isInstallerIDInstalled(receipt("com.example.slow", "3"), true));
    EXPECT_FALSE(InstallerInfo::isInstallerIDInstalled(receipt("com.example.none", ""), false));
    // An empty requirement is met by any version, but there must still be a receipt.
    EXPECT_FALSE(InstallerInfo::isInstallerIDInstalled(receipt("com.example.none", ""), true));
    // One launch for each of the seven questions, four of them about com.example.app: answers are
    // not kept between calls.
    ASSERT_EQ(launcher.calls().size(), 7);
    EXPECT_EQ(launcher.calls().at(0).timeoutMs, 30000);

    // The earlier calls are dropped so that the empty list below speaks for the next question
    // alone: an empty identifier is answered without starting pkgutil.
    launcher.clearCalls();
    EXPECT_FALSE(InstallerInfo::isInstallerIDInstalled(receipt("", "1"), false));
    EXPECT_TRUE(launcher.calls().isEmpty());
}

TEST(InstallerInfoTest, SubPackagesOfAMetaPackage)
{
    // No component folder and no package list: the "*.pkg" entries of Contents/Packages, by name
    // ignoring case.
    const QString plain = makeFolder(QStringLiteral("plain.mpkg"));
    // One entry is a folder and the other a plain file, and both are found. The suffix match
    // ignores case here, unlike the type detection.
    makeFolder(QStringLiteral("plain.mpkg/Contents/Packages/b.pkg"));
    hxtest::writeTempFile(QStringLiteral("plain.mpkg/Contents/Packages/A.PKG"), "x");
    hxtest::writeTempFile(QStringLiteral("plain.mpkg/Contents/Packages/c.txt"), "x");
    EXPECT_EQ(subPKGPaths(plain), (QStringList{plain + QStringLiteral("/Contents/Packages/A.PKG"),
                                               plain + QStringLiteral("/Contents/Packages/b.pkg")}));

    // A named component folder that exists, and a package list whose entry without a location
    // contributes nothing.
    const QString listed = makeFolder(QStringLiteral("listed.mpkg"));
    makeFolder(QStringLiteral("listed.mpkg/Parts"));
    // The order of the package list is kept, so z.pkg comes before a.pkg. Neither exists in Parts:
    // listed locations are turned into paths without a check on disk.
    savePlist(listed + QStringLiteral("/Contents/Info.plist"),
              {{QStringLiteral("IFPkgFlagComponentDirectory"), QStringLiteral("Parts")},
               {QStringLiteral("IFPkgFlagPackageList"),
                QVariantList{QVariantMap{{QStringLiteral("IFPkgFlagPackageLocation"), QStringLiteral("z.pkg")}},
                             QVariantMap{{QStringLiteral("IFPkgFlagPackageSelection"), QStringLiteral("required")}},
                             QVariantMap{{QStringLiteral("IFPkgFlagPackageLocation"), QStringLiteral("a.pkg")}}}}});
    EXPECT_EQ(subPKGPaths(listed), (QStringList{listed + QStringLiteral("/Parts/z.pkg"), listed + QStringLiteral("/Parts/a.pkg")}));

    // A named component folder that does not exist falls back to Contents/Packages.
    const QString missing = makeFolder(QStringLiteral("missing.mpkg"));
    savePlist(missing + QStringLiteral("/Contents/Info.plist"), {{QStringLiteral("IFPkgFlagComponentDirectory"), QStringLiteral("Nope")}});
    makeFolder(QStringLiteral("missing.mpkg/Contents/Packages/x.pkg"));
    EXPECT_EQ(subPKGPaths(missing), QStringList{missing + QStringLiteral("/Contents/Packages/x.pkg")});
}

// Bundle packages are answered from their Info.plist, and a meta package from its sub-packages.
// The launcher has no results set; it is there to show at the end that no program was started.
TEST(InstallerInfoTest, InstallerListAndRestartOfBundleAndMetaPackages)
{
    FakeProcessLauncher launcher;
    const QString meta = makeFolder(QStringLiteral("suite.mpkg"));
    const QString first = makeFolder(QStringLiteral("suite.mpkg/Contents/Packages/a.pkg"));
    savePlist(first + QStringLiteral("/Contents/Info.plist"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.a")},
                                                              {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                                                              {QStringLiteral("IFPkgFlagRestartAction"), QStringLiteral("NoRestart")}});
    const QString second = makeFolder(QStringLiteral("suite.mpkg/Contents/Packages/b.pkg"));
    // No version and no restart action are given for b.pkg, which the checks below depend on.
    savePlist(second + QStringLiteral("/Contents/Info.plist"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.b")}});

    const gpb_installer::InstallerInfoList list = InstallerInfo(meta).getInstallerInfoList();
    ASSERT_EQ(list.installer_info_list_size(), 2);
    EXPECT_EQ(list.installer_info_list(0).unique_identifier(), "com.example.a");
    EXPECT_EQ(list.installer_info_list(0).version(), "1.0");
    EXPECT_EQ(list.installer_info_list(1).unique_identifier(), "com.example.b");
    // The version field is set even though the property list has none.
    EXPECT_TRUE(list.installer_info_list(1).has_version());

    // a.pkg says NoRestart and b.pkg says nothing; a missing action does not ask for a restart.
    EXPECT_FALSE(InstallerInfo(meta).requiresReboot());
    // One sub-package that needs a restart is enough for the whole meta package. A new
    // InstallerInfo is built after each save, so the result does not hang on when the file is
    // read.
    savePlist(second + QStringLiteral("/Contents/Info.plist"), {{QStringLiteral("IFPkgFlagRestartAction"), QStringLiteral("RequiredRestart")}});
    EXPECT_TRUE(InstallerInfo(second).requiresReboot());
    EXPECT_TRUE(InstallerInfo(meta).requiresReboot());
    savePlist(second + QStringLiteral("/Contents/Info.plist"), {{QStringLiteral("IFPkgFlagRestartAction"), QStringLiteral("none")}});
    EXPECT_TRUE(InstallerInfo(second).requiresReboot()); // only "No" with that case means no restart
    EXPECT_TRUE(launcher.calls().isEmpty());
}

// The component folder ".." and the location "loop.mpkg" lead from loop.mpkg to
// loop.mpkg/../loop.mpkg, which is the same folder. The path text grows at each level, so it never
// repeats as text, and following it without a stop would not end. The expected outcome is an empty
// list and no restart.
TEST(InstallerInfoTest, AMetaPackageThatNamesItselfEnds)
{
    const QString meta = makeFolder(QStringLiteral("loop.mpkg"));
    savePlist(meta + QStringLiteral("/Contents/Info.plist"),
              {{QStringLiteral("IFPkgFlagComponentDirectory"), QStringLiteral("..")},
               {QStringLiteral("IFPkgFlagPackageList"),
                QVariantList{QVariantMap{{QStringLiteral("IFPkgFlagPackageLocation"), QStringLiteral("loop.mpkg")}}}}});
    EXPECT_EQ(InstallerInfo(meta).getInstallerInfoList().installer_info_list_size(), 0);
    EXPECT_FALSE(InstallerInfo(meta).requiresReboot());
}

// A flat package has no Info.plist to read, so the installer tool is asked. Case is ignored in its
// answer: "no restart" means none, whereas "none" in a bundle's Info.plist counts as a restart.
// Empty output also means no restart.
TEST(InstallerInfoTest, FlatPackageRestartAsksInstaller)
{
    const QString pkg = hxtest::writeTempFile(QStringLiteral("flat.pkg"), "x");
    const struct {
        QByteArray output;
        bool restart;
    } cases[] = {
        {"RequiredRestart\n", true},
        {"RecommendedRestart\n", true},
        {"None\n", false}, // begins with "No"
        {"NoRestart\n", false},
        {"no restart\n", false},
        {"", false},
    };
    // A new launcher for each row keeps the call count at one and the outputs apart.
    for (const auto& c : cases) {
        FakeProcessLauncher launcher;
        launcher.setResult(QStringLiteral("/usr/sbin/installer"),
                           {QStringLiteral("-pkg"), pkg, QStringLiteral("-query"), QStringLiteral("RestartAction")},
                           FakeProcessLauncher::exited(c.output));
        EXPECT_EQ(InstallerInfo(pkg).requiresReboot(), c.restart) << c.output.toStdString();
        ASSERT_EQ(launcher.calls().size(), 1);
        EXPECT_EQ(launcher.calls().at(0).timeoutMs, 20000);
    }
}

// Builds one row as the metadata query would return it. The path lies in the temp folder but
// nothing is created there; a test that needs files in the bundle writes them itself. Without
// architectures the key is left out altogether, not stored as an empty value.
QVariantMap bundleItem(const QString& name, const QString& identifier, const QVariant& architectures = {})
{
    const QString path = hxtest::tempPath(QStringLiteral("Applications/") + name);
    QVariantMap item{{QStringLiteral("kMDItemFSName"), name},
                     {QStringLiteral("kMDItemPath"), path},
                     {QStringLiteral("kMDItemVersion"), QStringLiteral("1.0")},
                     {QStringLiteral("kMDItemCopyright"), QStringLiteral("Example Inc.")},
                     {QStringLiteral("kMDItemCFBundleIdentifier"), identifier},
                     {QStringLiteral("kMDItemFSSize"), qint64(123456)},
                     {QStringLiteral("kMDItemFSCreationDate"), QDateTime(QDate(2024, 3, 5), QTime(12, 0))}};
    if (architectures.isValid())
        item.insert(QStringLiteral("kMDItemExecutableArchitectures"), architectures);
    return item;
}

// Applications come back in the order of the query's rows, so apps, kinds and results share their
// indices. Inserting a row means adjusting the numbers used below.
TEST(InstallerInfoTest, InstalledApplicationsFromTheMetadataQuery)
{
    hxtest::FakeApplicationBundleQuery query;
    // Both architectures together make a universal binary, arm64e counts as Apple silicon, and ppc
    // alone is Unknown. NotAList.app holds a bare string: QVariant would convert that to a list of
    // one, so the Unknown expected for it needs a check of the stored type.
    query.results = {
        bundleItem(QStringLiteral("Universal.app"), QStringLiteral("com.example.u"), QStringList{QStringLiteral("x86_64"), QStringLiteral("arm64")}),
        bundleItem(QStringLiteral("Silicon.app"), QStringLiteral("com.example.s"), QStringList{QStringLiteral("arm64e")}),
        bundleItem(QStringLiteral("Intel.app"), QStringLiteral("com.example.i"), QStringList{QStringLiteral("x86_64")}),
        bundleItem(QStringLiteral("Other.app"), QStringLiteral("com.example.o"), QStringList{QStringLiteral("ppc")}),
        bundleItem(QStringLiteral("NotAList.app"), QStringLiteral("com.example.n"), QStringLiteral("arm64")),
        bundleItem(QStringLiteral("Phone.app"), QStringLiteral("com.example.p"), QStringList{QStringLiteral("arm64")}),
    };
    query.results[4].insert(QStringLiteral("kMDItemFSSize"), QStringLiteral("big"));
    query.results[2].remove(QStringLiteral("kMDItemCopyright"));
    // Phone.app has the architecture of an Apple silicon application; this key in its Info.plist
    // takes precedence and makes it IOSIPadOS.
    savePlist(hxtest::tempPath(QStringLiteral("Applications/Phone.app/Contents/Info.plist")),
              {{QStringLiteral("LSRequiresIPhoneOS"), true}});

    const JsonObjectList<HXIApplication> apps = InstallerInfo::enumerateInstalledProducts(nullptr);
    ASSERT_EQ(apps.size(), 6u);
    using Kind = HXIApplication::EBinary_kind;
    const Kind kinds[] = {Kind::MacOSUniversal, Kind::MacOSAppleSilicon, Kind::MacOSIntel, Kind::Unknown, Kind::Unknown, Kind::IOSIPadOS};
    for (size_t i = 0; i < apps.size(); ++i)
        EXPECT_EQ(apps[i].getBinary_kind(), kinds[i]) << apps[i].getName().toStdString();
    EXPECT_EQ(apps[0].getName(), QStringLiteral("Universal.app"));
    EXPECT_EQ(apps[0].getProduct_id(), QStringLiteral("com.example.u"));
    EXPECT_EQ(apps[0].getVendor(), QStringLiteral("Example Inc."));
    EXPECT_EQ(apps[0].getInstall_size(), 123456);
    EXPECT_EQ(apps[0].getInstall_date(), QDate(2024, 3, 5));
    EXPECT_EQ(apps[2].getVendor(), QString());

    // Identifiers are compared with their case.
    EXPECT_TRUE(InstallerInfo::isAppInstalled(QStringLiteral("com.example.p")));
    EXPECT_FALSE(InstallerInfo::isAppInstalled(QStringLiteral("COM.EXAMPLE.P")));
}

TEST(InstallerInfoTest, FailedOrCancelledQueriesGiveWhatTheyHave)
{
    hxtest::FakeApplicationBundleQuery query;
    query.results = {bundleItem(QStringLiteral("A.app"), QStringLiteral("com.example.a"))};
    // The query still holds a matching row, so the empty results come from the outcome and not
    // from a lack of data.
    for (auto outcome : {HX::ApplicationBundleQuery::Outcome::NotCreated, HX::ApplicationBundleQuery::Outcome::ScopeNotCreated,
                         HX::ApplicationBundleQuery::Outcome::NotExecuted}) {
        query.outcome = outcome;
        EXPECT_TRUE(InstallerInfo::enumerateInstalledProducts(nullptr).empty());
        EXPECT_FALSE(InstallerInfo::isAppInstalled(QStringLiteral("com.example.a")));
    }

    query.outcome = HX::ApplicationBundleQuery::Outcome::Ran;
    // A future driven by hand, so the test decides when the work counts as running or cancelled.
    // While it runs uncancelled, the watcher leaves the result as it is.
    QFutureInterface<void> work;
    work.reportStarted();
    QFutureWatcher<void> watcher;
    watcher.setFuture(work.future());
    EXPECT_EQ(InstallerInfo::enumerateInstalledProducts(&watcher).size(), 1u);
    // The test runs no event loop, so the cancellation has to be noticed by asking the watcher,
    // not through its signals. The row found a moment ago is then no longer returned.
    work.cancel();
    EXPECT_TRUE(InstallerInfo::enumerateInstalledProducts(&watcher).empty());
    work.reportFinished();
}

} // namespace
