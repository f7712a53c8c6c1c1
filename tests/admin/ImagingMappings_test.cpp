#include "admin/ImagingMappings.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {
QVariantMap json(const char* text)
{
    return QJsonDocument::fromJson(text).object().toVariantMap();
}
} // namespace

TEST(ImagingMappings, ValidOnlyWithClientIdAndMacAddress)
{
    struct Row {
        const char* name;
        const char* json;
        bool valid;
    };
    const Row rows[] = {
        {"both", R"({"client_id": 12, "mac_address": ["aa:bb"]})", true},
        {"no client id", R"({"mac_address": ["aa:bb"]})", false},
        {"null client id", R"({"client_id": null, "mac_address": ["aa:bb"]})", false},
        {"client id 0", R"({"client_id": 0, "mac_address": ["aa:bb"]})", false},
        {"empty mac list", R"({"client_id": 12, "mac_address": []})", false},
        {"no mac key", R"({"client_id": 12})", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ImagingMappings::fromVariant(json(row.json)).isValid(), row.valid) << row.name;
}

TEST(ImagingMappings, SettersStoreTheWireForms)
{
    ImagingMappings mapping;
    mapping.setClientId(ucgid_t(0));
    EXPECT_TRUE(mapping.toVariant().contains("client_id"));
    EXPECT_TRUE(mapping.toVariant().value("client_id").isNull());
    EXPECT_EQ(mapping.clientId(), ucgid_t(0));

    mapping.setClientId(ucgid_t(0x100000001ull));
    EXPECT_EQ(mapping.toVariant().value("client_id").toULongLong(), 0x100000001ull);
    mapping.setMacAddresses({});
    EXPECT_TRUE(mapping.toVariant().contains("mac_address"));
    EXPECT_FALSE(mapping.isValid());
    mapping.setMacAddresses({"aa:bb"});
    EXPECT_TRUE(mapping.isValid());

    mapping.setImageType(3);
    mapping.setEnabled(true);
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    mapping.setLastImageDate(when);
    EXPECT_EQ(mapping.imageType(), 3);
    EXPECT_TRUE(mapping.enabled());
    EXPECT_EQ(mapping.lastImageDate(), when);
}

TEST(ImagingMappings, FilesetIdsConvertEachEntryInPlace)
{
    const auto mapping = ImagingMappings::fromVariant(json(R"({"fileset_ids": ["5", 7, "x"]})"));
    EXPECT_EQ(mapping.filesetIds(), (QList<quint32>{5, 7, 0}));
}

TEST(ImagingMappings, KeepsTheServersWholeMap)
{
    const QVariantMap map = json(R"({"serial_number": "C02X", "other": 1, "client_id": 4})");
    EXPECT_EQ(ImagingMappings::fromVariant(map).toVariant(), map);
}
