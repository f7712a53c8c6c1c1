// The readers and writers of a fileset's properties list: a list as the server writes it, the
// lenient conversions of values of other kinds, the kinds a fileset can be, the installer type,
// the portal presentation, and what the writers leave in the file.
#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/KioskTools.h"

#include "support/ProtocEncode.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QVariantList>

#include <optional>
#include <set>

namespace {

using Tools = FilesetPropertyTools;

// Declares gpb_kiosk.KioskInfo. encoded() takes the schema and the full message name separately,
// so a message has to be paired with the file that declares it, or the encoding fails.
const QString kKioskProto = QStringLiteral("halvex/hx_gpb/KioskProtocol.proto");
// Declares hx_rest_server.ProfileAttributes, the message stored under mobileconfigKey.
const QString kRestProto = QStringLiteral("halvex/hx_gpb/HXDjangoRestMessages.proto");

// An empty list is inserted too, so the key is then present with nothing in it. A document without
// the key is a separate case, covered by ScriptPlatformOfAListWithoutRequirements.
PListDocument withRequirements(const QVariantList& requirements)
{
    PListDocument doc;
    doc.insert(requirementsKey, requirements);
    return doc;
}

// The message's binary form made by protoc, not by the code under test.
QByteArray encoded(const QString& proto, const char* type, const QByteArray& text)
{
    QByteArray bytes;
    QString error;
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions return without a value and
    // cannot be used in a function that returns bytes. After a failure the caller goes on with
    // whatever the bytes hold, and protoc's message is in the test output.
    EXPECT_TRUE(hxtest::protocEncode(proto, QLatin1String(type), text, &bytes, &error)) << qPrintable(error);
    return bytes;
}

// The XML the document becomes in a file, as the next reader of the file sees it.
QByteArray savedXml(const PListDocument& doc)
{
    // The name is fixed. WritersStoreTheirValueKinds opens the same path again after this call, so
    // a change here has to be made there as well.
    const QString path = hxtest::tempPath(QStringLiteral("saved.plist"));
    EXPECT_TRUE(doc.save(path, false));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(FilesetPropertyTools, ReadsAPropertiesListAsTheServerWritesIt)
{
    const PListDocument doc = PListDocument::fromPath(
        hxtest::testDataPath(QStringLiteral("core/foundation/testdata/apt-fileset-properties.plist")), false);
    // Fatal on purpose: if the file could not be read, the expectations below would all run
    // against an empty list and bury the real cause.
    ASSERT_FALSE(doc.isEmpty());

    EXPECT_EQ(Tools::getFilesetName(doc), QStringLiteral("Vendor editor"));
    // 50 is the one sub type that isLinuxAptFileset accepts, which the next expectation relies on.
    EXPECT_EQ(Tools::filesetSubType(doc), 50u);
    EXPECT_TRUE(Tools::isLinuxAptFileset(doc));
    EXPECT_TRUE(Tools::isCritical(doc));
    EXPECT_TRUE(Tools::requiresReboot(doc)) << "a number is a truth value";
    EXPECT_EQ(Tools::rebootOption(doc), kHardReboot);
    EXPECT_EQ(Tools::determineScriptPlatform(doc), linuxKey);
    EXPECT_EQ(Tools::getPatchInstallerName(doc), QStringLiteral("editor_2.1_amd64.deb"));
    // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit number. A reader that went
    // through a signed integer or a double on the way would not return it intact.
    EXPECT_EQ(Tools::getSoftwareUpdateSize(doc), 18446744073709551615ull);
    EXPECT_EQ(Tools::getIOSAppLinkId(doc), 4012u);
    EXPECT_EQ(Tools::getIOSAppLinkType(doc), 3);
    EXPECT_EQ(Tools::getIOSAppLinkITunesId(doc), 1444383602ull);
    // Larger than 2^32 (4294967296), so the value would be cut if it passed through a 32-bit
    // integer.
    EXPECT_EQ(Tools::getIOSAppLinkEVID(doc), 90071992547409ull);
    EXPECT_EQ(Tools::getIOSAppLinkAllowDownloadsOverCellular(doc), allowDownloadsOverCellularAlwaysOff);
    EXPECT_EQ(Tools::getIOSAppLinkAutomaticAppUpdates(doc), QStringLiteral("StoreSettings")) << "absent";
    EXPECT_EQ(Tools::getLinuxPackageCatalogId(doc), QStringLiteral("vendor-editor"));
    EXPECT_EQ(Tools::getLinuxPackageName(doc), QStringLiteral("editor"));
    EXPECT_TRUE(Tools::isLinuxPackageAutoUpgrade(doc));
    EXPECT_FALSE(Tools::isLinuxPackageUninstallWhenPassive(doc));
    EXPECT_EQ(Tools::getLinuxAptRepoUri(doc), QStringLiteral("https://packages.example.com/apt"));
    EXPECT_EQ(Tools::getLinuxAptSuite(doc), QStringLiteral("stable"));
    // The parentheses around the list are needed: the preprocessor does not treat braces as
    // grouping, so the comma between the elements would split the macro's arguments.
    EXPECT_EQ(Tools::getLinuxAptComponents(doc), (QStringList{QStringLiteral("main"), QStringLiteral("contrib")}));
    EXPECT_EQ(Tools::getLinuxAptKeyUrl(doc), QStringLiteral("https://packages.example.com/key.asc"));
    EXPECT_EQ(Tools::getLinuxAptKeyFingerprint(doc), QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567"));
    EXPECT_EQ(Tools::getAutopkgPackageVersion(doc), autopkgLatestVersion);
    // The settings read below carry no category id, so 1002 has to be found through the category's
    // name in the default categories.
    EXPECT_EQ(Tools::getKioskCategory(doc, KioskTools::defaultCategoryResponse()), 1002u);

    const gpb_kiosk::KioskInfo info = Tools::getKioskSettings(doc);
    EXPECT_EQ(info.title(), "Editor");
    // Presence is tested, not the value: an unset number would read as its default, which does not
    // show whether the file held one.
    EXPECT_FALSE(info.has_category_id());
    EXPECT_FALSE(info.has_rating());
}

// The three readers are stricter than QVariant's own conversions. QVariant would turn the text
// "true" into true, the text "12" into 12 and the boolean true into 1, while here they give false,
// 0 and 0. Replacing a reader's kind check with a plain toBool() or toUInt() breaks these rows.
TEST(FilesetPropertyTools, ValuesOfAnotherKindGiveTheDefault)
{
    const struct {
        const char* name;
        // An invalid QVariant stands for a key that is not in the list.
        QVariant value;
        bool truth;
        // The row with 4000000000 is above the signed 32-bit maximum of 2147483647 but still fits
        // here, so a reader going through int would fail it.
        quint32 number;
        // Numbers and booleans have a text form: 2.0 becomes "2" and true becomes "true". Lists,
        // dictionaries and data give an empty text.
        QString text;
    } rows[] = {
        {"absent", QVariant(), false, 0, QString()},
        {"true", true, true, 0, QStringLiteral("true")},
        {"false", false, false, 0, QStringLiteral("false")},
        {"zero", 0, false, 0, QStringLiteral("0")},
        {"a number", 7, true, 7, QStringLiteral("7")},
        {"a large number", qulonglong(4000000000u), true, 4000000000u, QStringLiteral("4000000000")},
        {"a real", 2.0, true, 2, QStringLiteral("2")},
        {"the text true", QStringLiteral("true"), false, 0, QStringLiteral("true")},
        {"a numeric text", QStringLiteral("12"), false, 0, QStringLiteral("12")},
        {"a list", QVariantList{1, 2}, false, 0, QString()},
        {"a dictionary", QVariantMap{{QStringLiteral("a"), 1}}, false, 0, QString()},
        {"data", QByteArray("\x01\x02", 2), false, 0, QString()},
    };
    for (const auto& row : rows) {
        // Adds the row's name to any failure in this pass, since the three expectations below do
        // not print it themselves.
        SCOPED_TRACE(row.name);
        PListDocument doc;
        if (row.value.isValid()) {
            // One value goes under three keys because each key is read as a different kind:
            // isCriticalKey as a truth value, filesetSubTypeKey as a number, softwareUpdateID as
            // text.
            doc.insert(isCriticalKey, row.value);
            doc.insert(filesetSubTypeKey, row.value);
            doc.insert(softwareUpdateID, row.value);
        }
        EXPECT_EQ(Tools::isCritical(doc), row.truth);
        EXPECT_EQ(Tools::filesetSubType(doc), row.number);
        EXPECT_EQ(Tools::getSoftwareUpdateID(doc), row.text);
    }
}

TEST(FilesetPropertyTools, DefaultsOfAnEmptyList)
{
    const PListDocument empty;
    // The two store settings share the default text "StoreSettings", so an absent key and a stored
    // "StoreSettings" look the same to the caller.
    EXPECT_EQ(Tools::getIOSAppLinkAutomaticAppUpdates(empty), QStringLiteral("StoreSettings"));
    EXPECT_EQ(Tools::getIOSAppLinkAllowDownloadsOverCellular(empty), QStringLiteral("StoreSettings"));
    EXPECT_EQ(Tools::rebootOption(empty), kSoftReboot);
    EXPECT_TRUE(Tools::getLinuxAptComponents(empty).isEmpty());

    // The profile settings are the schema's defaults.
    const hx_rest_server::ProfileAttributes attributes = Tools::getProfileSettings(empty);
    EXPECT_TRUE(attributes.osx());
    EXPECT_TRUE(attributes.ios());
    EXPECT_FALSE(attributes.users());
    EXPECT_TRUE(attributes.system());
    EXPECT_TRUE(attributes.reinstall());
    // reinstall() is true just above while has_reinstall() is false, which shows that the true
    // comes from the schema and not from a stored value. Code that must tell the two apart has to
    // ask has_reinstall().
    EXPECT_FALSE(attributes.has_reinstall());
}

TEST(FilesetPropertyTools, ProfileSettingsFromTheirEncoding)
{
    PListDocument doc;
    // The three flags are the opposite of their defaults (users false, system true, reinstall
    // true), so a reader that ignored the bytes and returned a default message would fail.
    doc.insert(mobileconfigKey, encoded(kRestProto, "hx_rest_server.ProfileAttributes",
                                        "users: true system: false reinstall: false profile_id: \"com.example.wifi\""));
    const hx_rest_server::ProfileAttributes attributes = Tools::getProfileSettings(doc);
    EXPECT_TRUE(attributes.users());
    EXPECT_FALSE(attributes.system());
    EXPECT_TRUE(attributes.has_reinstall());
    EXPECT_FALSE(attributes.reinstall());
    EXPECT_EQ(attributes.profile_id(), "com.example.wifi");
    EXPECT_TRUE(attributes.osx()) << "not in the bytes";

    // The writer stores the same bytes protoc makes.
    PListDocument written;
    // The message comes first and the document second here, the reverse of the other writers in
    // these tests.
    Tools::setProfileSettings(attributes, written);
    // osx was not in the text given to protoc, so it must stay out of the written bytes. A writer
    // that filled in defaults would produce a longer array and fail.
    EXPECT_EQ(written.value(mobileconfigKey).toByteArray(), doc.value(mobileconfigKey).toByteArray());
}

// The stored integer is not reduced to the two named options: 5 and -1 come back as they are, so
// callers can meet values that have no enumerator. 256 does not fit in a byte and reads as a soft
// reboot, and so does the text "1", because text is not converted.
TEST(FilesetPropertyTools, RebootOptionFromTheStoredInteger)
{
    const struct {
        const char* name;
        QVariant value;
        RebootOption option;
    } rows[] = {
        {"absent", QVariant(), kSoftReboot},
        {"soft", 0, kSoftReboot},
        {"hard", 1, kHardReboot},
        {"another non-zero value", 5, RebootOption(5)},
        {"negative", -1, RebootOption(-1)},
        {"not a byte", 256, kSoftReboot},
        {"text", QStringLiteral("1"), kSoftReboot},
    };
    for (const auto& row : rows) {
        PListDocument doc;
        if (row.value.isValid())
            doc.insert(rebootOptionKey, row.value);
        // Compared as integers so that a failure prints the numbers, also for options without a
        // name.
        EXPECT_EQ(int(Tools::rebootOption(doc)), int(row.option)) << row.name;
    }
}

TEST(FilesetPropertyTools, AptComponentsFromOneStringOrAList)
{
    PListDocument doc;
    doc.insert(linuxAptComponents, QStringLiteral("main"));
    EXPECT_EQ(Tools::getLinuxAptComponents(doc), QStringList{QStringLiteral("main")});
    // Inserting under the same key replaces the single string, so the second reading sees the list
    // alone.
    doc.insert(linuxAptComponents, QVariantList{QStringLiteral("main"), QStringLiteral("non-free")});
    EXPECT_EQ(Tools::getLinuxAptComponents(doc), (QStringList{QStringLiteral("main"), QStringLiteral("non-free")}));
}

// Runs the predicates over a whole range of sub types, so a predicate that accepts one number too
// many fails as surely as one that misses its own. Some kinds overlap: isImagingFileset covers 31,
// 32 and 42, which is isWindowsImageFileset (31, 42) and isWindowsDriverFileset (32) together.
TEST(FilesetPropertyTools, KindPredicatesBySubType)
{
    using Predicate = bool (*)(const PListDocument&);
    const struct {
        const char* name;
        // A plain function pointer, so a predicate must be static and take just the document to be
        // listed here.
        Predicate predicate;
        // The complete set of accepted sub types. A new sub type has to be added to the rows of
        // the predicates that should accept it.
        std::set<quint32> trueFor;
    } rows[] = {
        {"filesetIsProfile", &Tools::filesetIsProfile, {22}},
        {"filesetIsWindowsProfile", &Tools::filesetIsWindowsProfile, {41}},
        {"isImagingFileset", &Tools::isImagingFileset, {31, 32, 42}},
        {"isWindowsImageFileset", &Tools::isWindowsImageFileset, {31, 42}},
        {"isWindowsDriverFileset", &Tools::isWindowsDriverFileset, {32}},
        {"isHalvexPolicy", &Tools::isHalvexPolicy, {36}},
        {"isGooglePolicyFragment", &Tools::isGooglePolicyFragment, {37, 39}},
        {"isDDMConfiguration", &Tools::isDDMConfiguration, {46}},
        {"isDDMAsset", &Tools::isDDMAsset, {47}},
        {"isWindowsSoftwareUpdateFileset", &Tools::isWindowsSoftwareUpdateFileset, {48}},
        {"isLinuxSoftwareUpdateFileset", &Tools::isLinuxSoftwareUpdateFileset, {49}},
        {"isWingetFileset", &Tools::isWingetFileset, {44}},
        {"isAutopkgFileset", &Tools::isAutopkgFileset, {45}},
        {"isLinuxAptFileset", &Tools::isLinuxAptFileset, {50}},
    };
    for (const auto& row : rows) {
        // A missing sub type must not match any kind. The loop below covers a stored 0 separately.
        EXPECT_FALSE(row.predicate(PListDocument())) << row.name << " without a sub type";
        // The range must reach past the highest sub type in the table, now 50. A number above 60
        // would not be tried until this bound is raised.
        for (quint32 type = 0; type <= 60; ++type) {
            PListDocument doc;
            doc.insert(filesetSubTypeKey, type);
            EXPECT_EQ(row.predicate(doc), row.trueFor.count(type) == 1) << row.name << " for " << type;
        }
    }
}

// An update is legacy when it has a non-empty identifier and its sub type is neither 48 nor 49,
// the two that have predicates of their own. "MSU-2024-01" with sub type 17 is legacy, while
// "KB5034441" with 48 is not.
TEST(FilesetPropertyTools, LegacySoftwareUpdate)
{
    const struct {
        const char* name;
        // A QVariant rather than a QString, to keep two cases apart: QVariant() leaves the key
        // out, while QString() makes a valid variant that stores an empty identifier. Both must
        // give false.
        QVariant identifier;
        quint32 subType;
        bool legacy;
    } rows[] = {
        {"identifier on a plain fileset", QStringLiteral("MSU-2024-01"), 17, true},
        {"identifier without a sub type", QStringLiteral("MSU-2024-01"), 0, true},
        {"empty identifier", QString(), 17, false},
        {"no identifier", QVariant(), 17, false},
        {"Windows update", QStringLiteral("KB5034441"), 48, false},
        {"Linux update", QStringLiteral("USN-6543-1"), 49, false},
    };
    for (const auto& row : rows) {
        PListDocument doc;
        // Stored in each row, so sub type 0 is tested here as a stored number.
        doc.insert(filesetSubTypeKey, row.subType);
        if (row.identifier.isValid())
            doc.insert(softwareUpdateID, row.identifier);
        EXPECT_EQ(Tools::isLegacySoftwareUpdate(doc), row.legacy) << row.name;
    }
}

// These functions take the number itself, not a document. The groups are not exclusive: 36 counts
// as iOS and, when the second argument of filesetTypeIsEMM is false, as EMM too.
TEST(FilesetPropertyTools, KindsOfAnObjectTypeNumber)
{
    // 22 is in the set but 41, the Windows profile, is not. Likewise 46 is in and its neighbour
    // 47, the DDM asset, is out.
    const std::set<quint32> iOS = {22, 25, 26, 29, 34, 36, 46};
    for (quint32 type = 0; type <= 60; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(Tools::filesetTypeIsiOS(type), iOS.count(type) == 1);
        // With true, 36 is left out and 37 and 39 remain, the same two numbers that
        // isGooglePolicyFragment accepts.
        EXPECT_EQ(Tools::filesetTypeIsEMM(type, true), type == 37 || type == 39);
        EXPECT_EQ(Tools::filesetTypeIsEMM(type, false), type == 36 || type == 37 || type == 39);
        EXPECT_EQ(Tools::filesetTypeIsWindowsMDM(type), type == 41);
    }
}

// The answer is settled in steps: no installer gives 0, a software update identifier gives 0, a
// known origin gives its own type, and the requirements decide just what is left. There, macOS as
// the sole platform gives 3, and any other combination in the table, including no platform, gives
// 1.
TEST(FilesetPropertyTools, InstallerPackageType)
{
    const struct {
        const char* name;
        bool installer;
        // Outranks the origin: with "KB1" set, "installer_msi" gives 0 instead of 1.
        QString updateId;
        // Matched with its letter case. "Installer_MSI" is therefore an unknown origin, and its
        // macOS-only requirements make it 3, where "installer_msi" would have given 1.
        QString createdFrom;
        QVariantList requirements;
        // The enumerators are written as numbers, so renumbering them makes this test fail.
        int type;
    } rows[] = {
        {"not an installer", false, {}, QStringLiteral("installer_pkg"), {}, 0},
        {"software update", true, QStringLiteral("KB1"), QStringLiteral("installer_msi"), {}, 0},
        {"msi", true, {}, QStringLiteral("installer_msi"), {}, 1},
        {"deb", true, {}, QStringLiteral("installer_deb"), {}, 2},
        {"pkg", true, {}, QStringLiteral("installer_pkg"), {}, 3},
        {"folder pkg", true, {}, QStringLiteral("installer_folder_pkg"), {}, 3},
        {"folder mpkg", true, {}, QStringLiteral("installer_folder_mpkg"), {}, 3},
        {"letter case differs", true, {}, QStringLiteral("Installer_MSI"), {"platformCheck", "osxKey"}, 3},
        {"unknown origin, macOS only", true, {}, QStringLiteral("upload"), {"platformCheck", "osxKey"}, 3},
        {"unknown origin, macOS and Linux", true, {}, QString(), {"platformCheck", "osxKey", "linux"}, 1},
        {"unknown origin, macOS and Windows", true, {}, QString(), {"osxKey", "windows"}, 1},
        {"unknown origin, Linux only", true, {}, QString(), {"platformCheck", "linux"}, 1},
        {"unknown origin, no platform", true, {}, QString(), {}, 1},
    };
    for (const auto& row : rows) {
        PListDocument doc = withRequirements(row.requirements);
        doc.insert(isPatchInstaller, row.installer);
        doc.insert(createdFromKey, row.createdFrom);
        // An empty identifier leaves the key out, so these rows describe filesets that have no
        // update information.
        if (!row.updateId.isEmpty())
            doc.insert(softwareUpdateID, row.updateId);
        EXPECT_EQ(int(Tools::installerPackageType(doc)), row.type) << row.name;
    }
}

// A platform word counts just when "platformCheck" is also in the list, at whatever position:
// {"windows", "platformCheck"} gives windows, while {"osxKey"} alone gives nothing. macOS wins
// over Linux in either order. Windows together with another platform has no single answer and
// gives nothing.
TEST(FilesetPropertyTools, ScriptPlatformFromTheRequirements)
{
    const struct {
        const char* name;
        // The list mixes words with numbers, such as the 8192 after "minimumMemory". A number must
        // neither match a word nor stop the search: "linux" after it is still found.
        QVariantList requirements;
        // nullopt means that no platform could be determined, which stays distinct from an empty
        // platform name.
        std::optional<QString> platform;
    } rows[] = {
        {"no platform requirement", {}, std::nullopt},
        {"platform check alone", {"platformCheck"}, std::nullopt},
        {"macOS only", {"platformCheck", "osxKey"}, QStringLiteral("osxKey")},
        {"macOS and Linux", {"platformCheck", "osxKey", "linux"}, QStringLiteral("osxKey")},
        {"Linux and macOS", {"platformCheck", "linux", "osxKey"}, QStringLiteral("osxKey")},
        {"Linux only", {"platformCheck", "linux"}, QStringLiteral("linux")},
        {"Windows only", {"windows", "platformCheck"}, QStringLiteral("windows")},
        {"Windows with macOS", {"platformCheck", "windows", "osxKey"}, std::nullopt},
        {"Windows with Linux", {"platformCheck", "windows", "linux"}, std::nullopt},
        {"platform word without the check", {"osxKey"}, std::nullopt},
        {"other requirements only", {"archCheck", "intel", "minimumMemory", 2048}, std::nullopt},
        {"words are case-sensitive", {"platformCheck", "Windows", "OSXKEY"}, std::nullopt},
        {"a memory size is no word", {"platformCheck", "minimumMemory", 8192, "linux"}, QStringLiteral("linux")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FilesetPropertyTools::determineScriptPlatform(withRequirements(row.requirements)), row.platform)
            << row.name;
}

TEST(FilesetPropertyTools, ScriptPlatformOfAListWithoutRequirements)
{
    EXPECT_EQ(FilesetPropertyTools::determineScriptPlatform(PListDocument()), std::nullopt);
    PListDocument notAList;
    // Text where a list belongs must give no platform, even though the text is one of the known
    // words.
    notAList.insert(requirementsKey, QStringLiteral("platformCheck"));
    EXPECT_EQ(FilesetPropertyTools::determineScriptPlatform(notAList), std::nullopt);
}

TEST(FilesetPropertyTools, ScriptPlatformOfAPropertiesFile)
{
    const PListDocument doc = PListDocument::fromPath(
        hxtest::testDataPath(QStringLiteral("core/foundation/testdata/windows-script-fileset.plist")), false);
    ASSERT_FALSE(doc.isEmpty());
    EXPECT_EQ(FilesetPropertyTools::determineScriptPlatform(doc), windowsKey);
}

TEST(FilesetPropertyTools, TheCurrentPlatformRequirementLimitsToMacOS)
{
    PListDocument doc;
    doc.insert(requirementsKey, Tools::requirementForCurrentPlatform());
    // Expected without any condition on the system the test runs on, so the function has to return
    // these two words on other platforms as well.
    EXPECT_EQ(Tools::requirementForCurrentPlatform(), (QVariantList{QStringLiteral("platformCheck"), QStringLiteral("osxKey")}));
    EXPECT_EQ(Tools::determineScriptPlatform(doc), osxKey);
}

// The encoded settings under kioskInfoKey take precedence over the separate older keys as a whole.
// The two sources are not merged field by field, not even when the encoded one cannot be read.
TEST(FilesetPropertyTools, PortalPresentationFromKioskInfo)
{
    PListDocument doc;
    doc.insert(kioskInfoKey, encoded(kKioskProto, "gpb_kiosk.KioskInfo",
                                     "category_id: 1007 title: \"Keynote\" description: \"Slides\" rating: 4.5"));
    // The older keys are not consulted while the newer one is present.
    doc.insert(QStringLiteral("kioskRecommended"), true);
    doc.insert(QStringLiteral("kioskName"), QStringLiteral("Old title"));
    const gpb_kiosk::KioskInfo info = Tools::getKioskSettings(doc);
    EXPECT_EQ(info.category_id(), 1007u);
    EXPECT_EQ(info.title(), "Keynote");
    EXPECT_EQ(info.description(), "Slides");
    // An older "kioskRecommended" of true would have produced 5.0, so 4.5 shows that the encoded
    // rating was used. 4.5 is exact in binary, which makes the plain comparison valid.
    EXPECT_EQ(info.rating(), 4.5);

    // Bytes that do not decode still hide the older keys.
    doc.insert(kioskInfoKey, QByteArray("\xff\xff\xff", 3));
    const gpb_kiosk::KioskInfo broken = Tools::getKioskSettings(doc);
    // "Old title" is still in the document under kioskName, so the empty title proves that there
    // was no fallback.
    EXPECT_TRUE(broken.title().empty());
    EXPECT_FALSE(broken.has_rating());
}

// Without kioskInfoKey the message is put together from the separate keys. "kioskRecommended" is a
// truth value there and becomes a rating: true gives 5.0, false gives no rating at all rather than
// a rating of 0.
TEST(FilesetPropertyTools, PortalPresentationFromTheOlderKeys)
{
    PListDocument doc;
    doc.insert(QStringLiteral("kioskName"), QStringLiteral("Pages"));
    doc.insert(QStringLiteral("kioskCategoryID"), 1008);
    doc.insert(QStringLiteral("kioskRecommended"), true);
    gpb_kiosk::KioskInfo info = Tools::getKioskSettings(doc);
    EXPECT_EQ(info.title(), "Pages");
    EXPECT_EQ(info.category_id(), 1008u);
    EXPECT_TRUE(info.has_rating());
    EXPECT_EQ(info.rating(), 5.0);

    doc.insert(QStringLiteral("kioskRecommended"), false);
    // Removing the id leaves the field unset, while removing the name below still leaves a title
    // that is set and empty.
    doc.remove(QStringLiteral("kioskCategoryID"));
    doc.remove(QStringLiteral("kioskName"));
    info = Tools::getKioskSettings(doc);
    EXPECT_FALSE(info.has_rating());
    EXPECT_FALSE(info.has_category_id());
    EXPECT_TRUE(info.has_title()) << "set even when empty";
}

// An id other than 0 in the settings decides first, then the category's name is looked up in the
// response, and 0 is the result when neither helps.
TEST(FilesetPropertyTools, PortalCategoryByIdThenByName)
{
    gpb_kiosk::KioskCategoryResponse categories;
    // Two categories share the name "Office", so the order in which they are added decides which
    // one a search by name finds.
    for (const auto& [id, name] : {std::pair{40u, "Design"}, std::pair{41u, "Office"}, std::pair{42u, "Office"}}) {
        auto* category = categories.add_categories();
        category->set_id(id);
        category->set_parent_id(0);
        category->set_name(name);
    }
    PListDocument doc;
    doc.insert(QStringLiteral("kioskCategory"), QStringLiteral("Office"));
    EXPECT_EQ(Tools::getKioskCategory(doc, categories), 41u) << "the first of two in the response's order";
    doc.insert(kioskInfoKey, encoded(kKioskProto, "gpb_kiosk.KioskInfo", "category_id: 0 title: \"x\""));
    EXPECT_EQ(Tools::getKioskCategory(doc, categories), 41u) << "id 0 falls back to the name";
    // The name in the document is still "Office" (41), so getting 40 shows that the id wins.
    doc.insert(kioskInfoKey, encoded(kKioskProto, "gpb_kiosk.KioskInfo", "category_id: 40"));
    EXPECT_EQ(Tools::getKioskCategory(doc, categories), 40u);
    // The encoded settings have to go first, because their id 40 would hide the name lookup tested
    // next.
    doc.remove(kioskInfoKey);
    // Names are compared with their letter case: "office" does not match "Office" and gives 0.
    doc.insert(QStringLiteral("kioskCategory"), QStringLiteral("office"));
    EXPECT_EQ(Tools::getKioskCategory(doc, categories), 0u);
}

// The writer keeps two forms in step: the encoded message and the separate older keys. A new field
// that has an older key must be written in both, or readers of the two forms will disagree.
TEST(FilesetPropertyTools, SettingThePortalPresentation)
{
    gpb_kiosk::KioskInfo info;
    info.set_category_id(1003);
    info.set_title("Clean up");
    // Zero but explicitly set. The "kioskRecommended" expectation below depends on presence, not
    // on the number.
    info.set_rating(0);
    PListDocument doc;
    // Put there beforehand so that its removal can be seen: setting a category by id drops the
    // stored name, which could otherwise contradict the id.
    doc.insert(QStringLiteral("kioskCategory"), QStringLiteral("Scripts"));
    Tools::setKioskSettings(doc, info);
    // Comparing the serialized forms covers which fields are set as well as their values.
    EXPECT_EQ(Tools::getKioskSettings(doc).SerializeAsString(), info.SerializeAsString());
    EXPECT_EQ(doc.value(QStringLiteral("kioskCategoryID")), QVariant(1003u));
    EXPECT_FALSE(doc.contains(QStringLiteral("kioskCategory")));
    EXPECT_EQ(doc.value(QStringLiteral("kioskName")), QVariant(QStringLiteral("Clean up")));
    EXPECT_EQ(doc.value(QStringLiteral("kioskOverrideName")), QVariant(true));
    EXPECT_EQ(doc.value(QStringLiteral("kioskRecommended")), QVariant(true)) << "a rating is set, whatever its value";

    // Title and description only: the category id goes, the category name stays.
    doc.insert(QStringLiteral("kioskCategory"), QStringLiteral("Scripts"));
    // This overload builds a fresh message, so the category id and the rating from the first call
    // do not survive. With an empty title "kioskOverrideName" becomes false.
    Tools::setKioskSettings(doc, QString(), QStringLiteral("Removes caches"));
    EXPECT_FALSE(doc.contains(QStringLiteral("kioskCategoryID")));
    EXPECT_EQ(doc.value(QStringLiteral("kioskCategory")), QVariant(QStringLiteral("Scripts")));
    EXPECT_EQ(doc.value(QStringLiteral("kioskOverrideName")), QVariant(false));
    EXPECT_EQ(doc.value(QStringLiteral("kioskRecommended")), QVariant(false));
    // The title is written although it is empty. Leaving it out would give different bytes from
    // protoc's.
    EXPECT_EQ(doc.value(kioskInfoKey).toByteArray(),
              encoded(kKioskProto, "gpb_kiosk.KioskInfo", "title: \"\" description: \"Removes caches\""));
    // With the id gone the lookup goes through the name "Scripts", which the default categories
    // map to 1003, the same id that was set at the start.
    EXPECT_EQ(Tools::getKioskCategory(doc, KioskTools::defaultCategoryResponse()), 1003u);
}

// Checks the XML text itself and not just what the readers return, because a number stored as a
// string would be a different element for another program reading the file.
TEST(FilesetPropertyTools, WritersStoreTheirValueKinds)
{
    PListDocument doc;
    Tools::setFilesetName(doc, QStringLiteral("Fonts"));
    Tools::setSoftwareUpdateSize(doc, 18446744073709551615ull);
    Tools::setIsWin64BitReady(doc, true);
    // A false value must be written as an element of its own, not left out.
    Tools::setDisableWinRedirection(doc, false);
    Tools::setKioskCategoryName(doc, QStringLiteral("Media"));
    Tools::setWingetUpgradeAutomatically(doc, true);
    Tools::setAutopkgPackageName(doc, QStringLiteral("Firefox"));
    hx_rest_server::IOSAppLink link;
    link.set_pk(77);
    // Stored as its number, which is the 4 expected in the file and from the reader below.
    link.set_type(hx_rest_server::IOSAppLink::UNIVERSAL_APP);
    link.set_itunes_id(409183694);
    Tools::setIOSAppLinkInfo(doc, link);

    const QByteArray xml = savedXml(doc);
    // The key and its value must stand side by side with no white space between them, so these
    // checks also depend on the compact form in which the document is saved.
    for (const char* element : {"<key>name</key><string>Fonts</string>",
                                "<key>softwareUpdateSize</key><integer>18446744073709551615</integer>",
                                "<key>isWin64BitReady</key><true/>", "<key>disableWinRedirection</key><false/>",
                                "<key>kioskCategory</key><string>Media</string>",
                                "<key>wingetUpgradeAutomatically</key><true/>",
                                "<key>autopkgPackageName</key><string>Firefox</string>",
                                "<key>iosApplicationId</key><integer>77</integer>",
                                "<key>iosApplicationType</key><integer>4</integer>",
                                "<key>iosApplicationITunesId</key><integer>409183694</integer>"})
        EXPECT_TRUE(xml.contains(element)) << element << "\n" << xml.constData();

    // Reads the file that savedXml() has just written, so this has to stay after that call.
    const PListDocument read = PListDocument::fromPath(hxtest::tempPath(QStringLiteral("saved.plist")), false);
    EXPECT_EQ(Tools::getIOSAppLinkType(read), 4);
    EXPECT_TRUE(Tools::isWin64BitReady(read));
    EXPECT_FALSE(Tools::isWinRedirectionDisabled(read));
}

// Pairs each writer with its reader through function pointers. A fresh document per row keeps one
// pair from hiding a mistake in another.
TEST(FilesetPropertyTools, EachWriterIsReadBackByItsReader)
{
    using Getter = QString (*)(const PListDocument&);
    using Setter = void (*)(PListDocument&, const QString&);
    const struct {
        // Spelled out here instead of using the shared constants, so a changed constant fails the
        // test rather than silently renaming a key in stored files.
        const char* key;
        Getter get;
        // Lambdas without captures convert to this pointer type too, which is how the two wrapped
        // writers in the table fit in.
        Setter set;
    } strings[] = {
        {"softwareUpdateID", &Tools::getSoftwareUpdateID, &Tools::setSoftwareUpdateID},
        {"softwareUpdateVersion", &Tools::getSoftwareUpdateVersion, &Tools::setSoftwareUpdateVersion},
        {"softwareUpdateDescription", &Tools::getSoftwareUpdateDescription, &Tools::setSoftwareUpdateDescription},
        {"softwareUpdateCategory", &Tools::getSoftwareUpdateCategory, &Tools::setSoftwareUpdateCategory},
        {"softwareUpdateKB", &Tools::getSoftwareUpdateKB, &Tools::setSoftwareUpdateKB},
        {"softwareUpdateSupportURLs", &Tools::getSoftwareUpdateSupportURL, &Tools::setSoftwareUpdateSupportURL},
        {"patchInstallerName", &Tools::getPatchInstallerName,
         [](PListDocument& d, const QString& v) { Tools::setPatchInstallerName(d, v); }},
        {"name", &Tools::getFilesetName, [](PListDocument& d, const QString& v) { Tools::setFilesetName(d, v); }},
        {"wingetPackageName", &Tools::getWingetPackageName, &Tools::setWingetPackageName},
        {"wingetPackageIdentifier", &Tools::getWingetPackageIdentifier, &Tools::setWingetPackageIdentifier},
        {"wingetPublisher", &Tools::getWingetPublisher, &Tools::setWingetPublisher},
        {"wingetPackageUrl", &Tools::getWingetPackageUrl, &Tools::setWingetPackageUrl},
        {"wingetDescription", &Tools::getWingetDescription, &Tools::setWingetDescription},
        {"autopkgPackageName", &Tools::getAutopkgPackageName, &Tools::setAutopkgPackageName},
        {"autopkgPackageVersion", &Tools::getAutopkgPackageVersion, &Tools::setAutopkgPackageVersion},
        {"autopkgPackageIdentifier", &Tools::getAutopkgPackageIdentifier, &Tools::setAutopkgPackageIdentifier},
        {"autopkgPublisher", &Tools::getAutopkgPublisher, &Tools::setAutopkgPublisher},
        {"autopkgPackageUrl", &Tools::getAutopkgPackageUrl, &Tools::setAutopkgPackageUrl},
        {"autopkgDescription", &Tools::getAutopkgDescription, &Tools::setAutopkgDescription},
    };
    for (const auto& row : strings) {
        PListDocument doc;
        row.set(doc, QStringLiteral("value of ") + QLatin1String(row.key));
        // The whole key list is compared, so a writer that also touches another key fails.
        EXPECT_EQ(doc.keys(), QStringList{QLatin1String(row.key)}) << row.key;
        EXPECT_EQ(row.get(doc), QStringLiteral("value of ") + QLatin1String(row.key));
        row.set(doc, QStringLiteral("second"));
        EXPECT_EQ(row.get(doc), QStringLiteral("second")) << "replaces the earlier value";
    }

    using TruthGetter = bool (*)(const PListDocument&);
    using TruthSetter = void (*)(PListDocument&, bool);
    const struct {
        const char* key;
        TruthGetter get;
        TruthSetter set;
    } truths[] = {
        {"isHXClientUpgrade", &Tools::getIsHXClientUpgradeKey, &Tools::setIsHXClientUpgradeKey},
        {"isWin64BitReady", &Tools::isWin64BitReady, &Tools::setIsWin64BitReady},
        {"disableWinRedirection", &Tools::isWinRedirectionDisabled, &Tools::setDisableWinRedirection},
        {"wingetUpgradeAutomatically", &Tools::isWingetUpgradeAutomatically, &Tools::setWingetUpgradeAutomatically},
        {"wingetUninstallWhenPassive", &Tools::isWingetUninstallWhenPassive, &Tools::setWingetUninstallWhenPassive},
        {"autopkgUninstallWhenPassive", &Tools::isAutopkgUninstallWhenPassive, &Tools::setAutopkgUninstallWhenPassive},
        {"linuxPackageAutoUpgrade", &Tools::isLinuxPackageAutoUpgrade, &Tools::setLinuxPackageAutoUpgrade},
        {"linuxPackageUninstallWhenPassive", &Tools::isLinuxPackageUninstallWhenPassive,
         &Tools::setLinuxPackageUninstallWhenPassive},
    };
    for (const auto& row : truths) {
        PListDocument doc;
        // An absent key reads as false for all the flags in the table.
        EXPECT_FALSE(row.get(doc)) << row.key;
        row.set(doc, true);
        // Looks at the stored value directly by its key. Reading it back through the getter alone
        // would not notice a writer and reader that share a wrong key.
        EXPECT_EQ(doc.value(QLatin1String(row.key)), QVariant(true)) << row.key;
        EXPECT_TRUE(row.get(doc));
        // Writes over the earlier true, so a writer that ignored false would be caught by the next
        // line.
        row.set(doc, false);
        EXPECT_FALSE(row.get(doc));
    }
}

} // namespace
