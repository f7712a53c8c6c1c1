// The process-wide table of report names and descriptions: empty before the server's list is
// read, rebuilt as a whole from it, later entries winning, and types that cannot be told apart
// kept out.

#include "admin/InventoryReportMetadata.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using EType = HXIReportDefinition::EType;

QVariant list(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).toVariant();
}

} // namespace

TEST(InventoryReportMetadata, NullTextsBeforeTheListIsRead)
{
    for (EType type : {EType::LicenseReport, EType::QueryReport, EType::Invalid}) {
        EXPECT_TRUE(InventoryReportMetadata::nameForType(type).isNull());
        EXPECT_TRUE(InventoryReportMetadata::descriptionForType(type).isNull());
    }
    EXPECT_TRUE(InventoryReportMetadata::ms_reports.isEmpty());
}

TEST(InventoryReportMetadata, ListReplacesTheTableAndLaterEntriesWin)
{
    InventoryReportMetadata::buildListFromVariant(list(R"([
        {"type": 0, "name": "Licences", "description": "Seats"},
        {"type": 9, "name": "Old", "description": "Gone after the next list"}
    ])"));
    const auto built = InventoryReportMetadata::buildListFromVariant(list(R"([
        {"type": 1, "name": "First", "description": "Replaced"},
        {"type": "0", "name": "Licence report", "description": "Seats in use"},
        {"type": 1.0, "name": "Query report", "description": "Mailed results"},
        {"type": 255, "name": "Last byte"}
    ])"));
    EXPECT_EQ(built.size(), 3);
    EXPECT_EQ(built.keys(), InventoryReportMetadata::ms_reports.keys());

    EXPECT_EQ(InventoryReportMetadata::nameForType(EType::LicenseReport), QStringLiteral("Licence report"));
    EXPECT_EQ(InventoryReportMetadata::descriptionForType(EType::LicenseReport), QStringLiteral("Seats in use"));
    EXPECT_EQ(InventoryReportMetadata::nameForType(EType::QueryReport), QStringLiteral("Query report"));
    EXPECT_EQ(InventoryReportMetadata::descriptionForType(EType::QueryReport), QStringLiteral("Mailed results"));
    EXPECT_EQ(built.value(EType::QueryReport).type, EType::QueryReport);
    EXPECT_EQ(InventoryReportMetadata::nameForType(EType(255)), QStringLiteral("Last byte"));
    EXPECT_TRUE(InventoryReportMetadata::descriptionForType(EType(255)).isEmpty());
    EXPECT_TRUE(InventoryReportMetadata::nameForType(EType(9)).isNull()) << "the earlier list is gone";
}

TEST(InventoryReportMetadata, TypesOutsideOneByteDoNotOverwriteOthers)
{
    InventoryReportMetadata::buildListFromVariant(list(R"([
        {"type": 0, "name": "Licences"},
        {"type": 1, "name": "Queries"},
        {"type": 256, "name": "Would land on 0"},
        {"type": 257, "name": "Would land on 1"},
        {"type": -255, "name": "Would land on 1 too"}
    ])"));
    EXPECT_EQ(InventoryReportMetadata::ms_reports.size(), 2);
    EXPECT_EQ(InventoryReportMetadata::nameForType(EType::LicenseReport), QStringLiteral("Licences"));
    EXPECT_EQ(InventoryReportMetadata::nameForType(EType::QueryReport), QStringLiteral("Queries"));
}
