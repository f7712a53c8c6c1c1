// Catalogue and details models built from the daemon's filesets.
#include "portal/src/models/FilesetConversions.h"

#include "portal/src/api/desktop/JsonFields.h"
#include "portal/src/models/FilesetInstallationStatusAdjuster.h"

#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

// Goes through the real JSON reader, so absent fields take the defaults a daemon message would
// give them. A typing mistake in the literal yields an empty object, not an error.
KioskFileset fileset(const char* json)
{
    return KioskFileset::fromJson(QJsonDocument::fromJson(QByteArray(json)).object());
}

// Each call gets a status model of its own that has seen no state yet, so models built here share
// nothing.
FilesetModel model(const KioskFileset& f, const QSet<qint64>& profiles = {}, const QHash<qint64, QString>& names = {})
{
    return kioskFilesetAndStatusToFilesetModel(f, std::make_shared<FilesetInstallationStatusModel>(), profiles, names);
}

TEST(FilesetModel, TypeFromInfoUpdateFlagAndProfiles)
{
    struct Row {
        const char* name;
        const char* json;
        QSet<qint64> profiles;
        FilesetType type;
    };
    // For a normal fileset the update flag is decided first: the first row is an update although
    // its id 5 is in the profile set. With the flag false, the same id makes it a profile, and an
    // id outside the set leaves an app. Other types ignore both inputs: the book stays a book with
    // id 5 in the set, and the profile type stays a profile with the flag true.
    const Row rows[] = {
        {"normal with update", R"({"filesetRevisionId":5,"update":true,"kioskInfo":{"filesetType":"TypeNormalFileset"}})", {5}, FilesetType::update},
        {"normal profile id", R"({"filesetRevisionId":5,"update":false,"kioskInfo":{"filesetType":"TypeNormalFileset"}})", {5}, FilesetType::profile},
        {"normal otherwise", R"({"filesetRevisionId":5,"kioskInfo":{}})", {6}, FilesetType::app},
        {"os update", R"({"filesetRevisionId":5,"update":false,"kioskInfo":{"filesetType":"TypeOSUpdate"}})", {}, FilesetType::update},
        {"book", R"({"filesetRevisionId":5,"kioskInfo":{"filesetType":"TypeAppStoreBook"}})", {5}, FilesetType::book},
        {"apt package", R"({"filesetRevisionId":5,"kioskInfo":{"filesetType":"TypeAptPackage"}})", {}, FilesetType::app},
        {"profile type", R"({"filesetRevisionId":5,"update":true,"kioskInfo":{"filesetType":"TypeProfile"}})", {}, FilesetType::profile},
    };
    for (const Row& row : rows)
        EXPECT_EQ(getFilesetType(fileset(row.json), row.profiles), row.type) << row.name;
}

TEST(FilesetModel, PurchaseFlagFollowsTheTypeWhenAbsent)
{
    EXPECT_TRUE(model(fileset(R"({"filesetRevisionId":1,"kioskInfo":{"filesetType":"TypeAppStoreMacApp"}})")).isVpp);
    EXPECT_TRUE(model(fileset(R"({"filesetRevisionId":1,"kioskInfo":{"filesetType":"TypeAppStoreBook"}})")).isVpp);
    EXPECT_FALSE(model(fileset(R"({"filesetRevisionId":1,"kioskInfo":{"filesetType":"TypeProfile"}})")).isVpp);
    EXPECT_FALSE(model(fileset(R"({"filesetRevisionId":1,"kioskInfo":{"filesetType":"TypeOSUpdate"}})")).isVpp);
    // An explicit flag wins over the type; without it this same type counts as a purchase.
    EXPECT_FALSE(model(fileset(R"({"filesetRevisionId":1,"isVpp":false,"kioskInfo":{"filesetType":"TypeAppStoreMacApp"}})")).isVpp);
}

// One wire field carries either an address or base64 image data. An address goes to iconSource and
// leaves iconData unset.
TEST(FilesetModel, IconAddressKeptAndBase64Decoded)
{
    FilesetModel m = model(fileset(R"({"filesetRevisionId":1,"kioskInfo":{"iconData":"https://example.invalid/a.png"}})"));
    EXPECT_EQ(m.iconSource, QString("https://example.invalid/a.png"));
    EXPECT_FALSE(m.iconData);
    m = model(fileset(R"({"filesetRevisionId":1,"kioskInfo":{"iconData":""}})"));
    // Empty text is present but empty data, which differs from the unset optional of the address
    // case.
    ASSERT_TRUE(m.iconData);
    EXPECT_TRUE(m.iconData->isEmpty());
    m = model(fileset(R"({"filesetRevisionId":1,"kioskInfo":{"iconData":"iVBORw=="}})"));
    EXPECT_EQ(*m.iconData, QByteArray::fromHex("89504e47"));
    // Text that is neither an address nor valid base64 rejects the whole fileset instead of
    // dropping the icon.
    EXPECT_THROW(model(fileset(R"({"filesetRevisionId":1,"kioskInfo":{"iconData":"not base64!"}})")), MessageFormatError);
}

TEST(FilesetModel, CatalogueFieldsAndCategoryName)
{
    const KioskFileset f = fileset(R"({"filesetRevisionId":9,"updateAvailable":true,"installability":"DependentIsInstalled",
        "reinstallability":"VPPNotReinstallable","rebootMode":"Hard",
        "kioskInfo":{"title":"Firefox","categoryId":3,"publisher":"Mozilla","description":"<b>x</b>"}})");
    // Category id 3 is looked up in the names passed in, which gives "Browsers". The same fileset
    // without names, further down, gets no category name and no error.
    const FilesetModel m = model(f, {}, {{3, "Browsers"}});
    EXPECT_EQ(m.title, "Firefox");
    EXPECT_EQ(m.categoryName, QString("Browsers"));
    EXPECT_EQ(m.installability, FilesetInstallability::dependentIsInstalled);
    // Only installability and reinstallability are in the message; the absent third one stays
    // unset and is not derived from them.
    EXPECT_FALSE(m.uninstallability);
    EXPECT_EQ(m.rebootMode, FilesetRebootMode::hard);
    EXPECT_TRUE(m.updateAvailable);
    EXPECT_EQ(model(f).categoryName, std::nullopt);

    const FilesetDetailsModel d = kioskFilesetAndStatusToDetailsModel(f, std::make_shared<FilesetInstallationStatusModel>());
    // The details model does not take over this flag: the fileset says true, and the catalogue
    // model above shows it.
    EXPECT_FALSE(d.updateAvailable);
    EXPECT_FALSE(d.releaseDate);
}

TEST(FilesetModel, DetailsReleaseDateAndSize)
{
    const KioskFileset f = fileset(R"({"filesetRevisionId":1,"kioskInfo":{"releaseDate":"2024-03-01T10:00:00Z",
        "version":"2.1","size":{"value":"10","displayValue":"10 B"}}})");
    const FilesetDetailsModel d = kioskFilesetAndStatusToDetailsModel(f, std::make_shared<FilesetInstallationStatusModel>());
    ASSERT_TRUE(d.releaseDate);
    // The instant is compared in epoch seconds, so the result doesn't depend on the time zone of
    // the machine running the test, although the value is held in local time.
    EXPECT_EQ(d.releaseDate->toSecsSinceEpoch(), 1709287200);
    EXPECT_EQ(d.releaseDate->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(d.sizeDisplay, QString("10 B"));
    EXPECT_EQ(d.version, QString("2.1"));
    // An absent release date leaves the field empty, but one that cannot be read throws.
    EXPECT_THROW(kioskFilesetAndStatusToDetailsModel(fileset(R"({"filesetRevisionId":1,"kioskInfo":{"releaseDate":"1st of May"}})"),
                                                     std::make_shared<FilesetInstallationStatusModel>()),
                 MessageFormatError);
}

TEST(FilesetModel, SearchIsLiteralAndCaseBlind)
{
    FilesetModel m = model(fileset(R"({"filesetRevisionId":1,"kioskInfo":{"title":"MICROSOFT Word"}})"));
    EXPECT_TRUE(m.matchesSearch(std::nullopt));
    EXPECT_TRUE(m.matchesSearch(QString("word")));
    // As a pattern, a dot would match this title; as plain text it does not occur in it. Changing
    // the title to "Node.js" below gives the matching counterpart.
    EXPECT_FALSE(m.matchesSearch(QString(".")));
    EXPECT_FALSE(m.matchesSearch(QString("M.*")));
    m.title = "Node.js";
    EXPECT_TRUE(m.matchesSearch(QString(".")));
}

TEST(FilesetModel, StatusFilter)
{
    FilesetModel m = model(fileset(R"({"filesetRevisionId":1,"kioskInfo":{}})"));
    // Even without a filter, a fileset is left out until its first state has arrived.
    EXPECT_FALSE(m.matchesStatus(std::nullopt));   // no state yet
    m.installationStatus->updateStatus(FilesetStatus::installed, std::nullopt);
    EXPECT_TRUE(m.matchesStatus(std::nullopt));
    EXPECT_TRUE(m.matchesStatus(FilesetStatusFilter::installed));
    EXPECT_FALSE(m.matchesStatus(FilesetStatusFilter::notInstalled));
    // A pending removal already counts as not installed for the filter, before the daemon confirms
    // it.
    m.installationStatus->requestUninstallation();
    EXPECT_FALSE(m.matchesStatus(FilesetStatusFilter::installed));
    EXPECT_TRUE(m.matchesStatus(FilesetStatusFilter::notInstalled));
}

// Builds a chain of categories 1, 2 and 3, then places the fileset in the deepest one. Selecting
// the root must find it two levels down.
TEST(FilesetModel, CategoryMatchesThroughSubcategories)
{
    FilesetCategoryModel root = FilesetCategoryModel::fromKioskCategory(KioskCategory{1, 0, "Apps", std::nullopt, std::nullopt});
    // The wire's parent id 0 means no parent and becomes an empty optional.
    EXPECT_FALSE(root.parentId);
    EXPECT_EQ(root.iconData, "");
    FilesetCategoryModel child = FilesetCategoryModel::fromKioskCategory(KioskCategory{2, 1, "Office", QString("aWNv"), std::nullopt});
    EXPECT_EQ(child.parentId, 1);
    FilesetCategoryModel grandchild{3, "Text", "", 2, {}};
    // The tree is filled from the bottom up because insert stores a copy: a grandchild added to
    // child after child went into root would be missing from the tree.
    child.subcategories.insert(3, grandchild);
    root.subcategories.insert(2, child);
    const FilesetCategories tree{{{1, root}}, {}};

    FilesetModel m = model(fileset(R"({"filesetRevisionId":1,"kioskInfo":{"categoryId":3}})"));
    EXPECT_TRUE(m.matchesCategory(root, tree));
    EXPECT_TRUE(m.matchesCategory(grandchild, tree));
    EXPECT_FALSE(m.matchesCategory(FilesetCategoryModel{4, "Games", "", std::nullopt, {}}, tree));
    EXPECT_TRUE(m.matchesCategory(std::nullopt, tree));
    // Without a category tree the category is not applied, so even the unrelated category 4
    // matches.
    EXPECT_TRUE(m.matchesCategory(FilesetCategoryModel{4, "Games", "", std::nullopt, {}}, std::nullopt));
}

TEST(FilesetModel, EqualityReadsTheSharedStatusNow)
{
    FilesetInstallationStatusAdjuster adjuster;
    const KioskFileset f = fileset(R"({"filesetRevisionId":1,"kioskInfo":{"title":"A"}})");
    const FilesetModel a = kioskFilesetAndStatusToFilesetModel(f, adjuster.installationStatus(1), {}, {});
    FilesetModel b = kioskFilesetAndStatusToFilesetModel(f, std::make_shared<FilesetInstallationStatusModel>(), {}, {});
    // The two models hold different status objects that are both still in their first state, so
    // equality compares the contents and not the pointers.
    EXPECT_EQ(a, b);
    // The adjuster hands out the same object for revision 1 each time, so this update reaches a
    // through its pointer although a itself is const.
    adjuster.installationStatus(1)->updateStatus(FilesetStatus::installed, std::nullopt);
    EXPECT_FALSE(a == b);
    b.installationStatus = adjuster.installationStatus(1);
    EXPECT_EQ(a, b);
}

} // namespace
