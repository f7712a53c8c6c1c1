/*
 * Checks that the typed accessors of the token settings and of the per-party token map agree with
 * the variant data beneath them. Each test fills a local object through its setters and reads it
 * back through a getter, the raw key or the JSON text, so a renamed key or a changed fallback
 * shows up. The tests share no state and can run in any order.
 */
#include "admin/VPPTokenAccessControlMap.h"
#include "admin/VPPTokenSettings.h"
#include "core/foundation/JsonHelpers.h"

#include <gtest/gtest.h>

TEST(VPPTokenSettings, FilesetGroupZeroIsNeverStored)
{
    VPPTokenSettings settings;
    settings.setAutoCreateFilesetGroupId(5);
    EXPECT_EQ(settings.value("auto_create_fileset_group").toUInt(), 5u);
    EXPECT_EQ(settings.getAutoCreateFilesetGroupId(), 5u);

    // Setting 0 removes the 5 stored above, key included, so the getter falls back to 99.
    settings.setAutoCreateFilesetGroupId(0);
    EXPECT_FALSE(settings.contains("auto_create_fileset_group"));
    EXPECT_EQ(settings.getAutoCreateFilesetGroupId(), 99u);
    EXPECT_FALSE(settings.hasAuto_create_fileset_group());

    // The organisation's own setter does store 0; the token settings still report 99.
    settings.setAuto_create_fileset_group(0);
    EXPECT_TRUE(settings.hasAuto_create_fileset_group());
    EXPECT_EQ(settings.getAutoCreateFilesetGroupId(), 99u);
}

TEST(VPPTokenSettings, KioskRemovalImpactComparesWireTextsExactly)
{
    const struct {
        const char* name;
        QVariant stored;
        VPPTokenSettings::KioskRemovalImpact impact;
    } rows[] = {
        {"removed", QStringLiteral("kiosk_removed"), VPPTokenSettings::KioskRemoved},
        {"shortage", QStringLiteral("kiosk_shortage"), VPPTokenSettings::KioskShortage},
        {"upper case", QStringLiteral("KIOSK_REMOVED"), VPPTokenSettings::NoKioskImpact},
        {"trailing blank", QStringLiteral("kiosk_shortage "), VPPTokenSettings::NoKioskImpact},
        {"empty", QStringLiteral(""), VPPTokenSettings::NoKioskImpact},
        {"absent", QVariant(), VPPTokenSettings::NoKioskImpact},
    };
    for (const auto& row : rows) {
        VPPTokenSettings settings;
        // An invalid variant marks the row where the setter is never called, which keeps a missing
        // key apart from a stored empty text.
        if (row.stored.isValid())
            settings.setKioskRemovalImpact(row.stored.toString());
        EXPECT_EQ(settings.getKioskRemovalImpact(), row.impact) << row.name;
    }
}

TEST(VPPTokenSettings, SettersWriteTheServersKeys)
{
    VPPTokenSettings settings;
    settings.setToken(QStringLiteral("t"));
    // 4000000000 is above 2147483647, so a detour through a signed 32-bit integer would change the
    // number.
    settings.setId(4000000000u);
    settings.setFilesetCount(2);
    settings.setKioskLicenseCount(-1);
    settings.setName(QStringLiteral("Org"));
    // The expected keys are in alphabetical order, not in the order of the setter calls.
    EXPECT_EQ(jsonSerialize(toVariant(settings)),
              QByteArray(R"({"fileset_count":2,"id":4000000000,"kiosk_license_count":-1,"name":"Org","token":"t"})"));
    EXPECT_EQ(settings.getId(), 4000000000u);
}

TEST(VPPTokenAccessControlMap, StoresEachPartysTokensAsAList)
{
    VPPTokenAccessControlMap map;
    // An empty set still creates the entry for 7. Party 8 has no entry, yet both read back as an
    // empty set.
    map.setTokenIDs(7, {});
    ASSERT_TRUE(map.map().contains("7"));
    EXPECT_TRUE(map.map().value("7").toList().isEmpty());
    EXPECT_TRUE(map.getTokenIDs(7).isEmpty());
    EXPECT_TRUE(map.getTokenIDs(8).isEmpty());

    map.setTokenIDs(7, {1, 4000000000u});
    // The second call replaces the first set: the result is {2}, not a union with 1 and
    // 4000000000.
    map.setTokenIDs(7, {2});
    EXPECT_EQ(map.getTokenIDs(7), (QSet<quint32>{2}));
    EXPECT_EQ(jsonSerialize(toVariant(map)), QByteArray(R"({"7":[2]})"));

    // Read back from the server's JSON text: a repeated id counts once, large ids stay.
    const VPPTokenAccessControlMap read(jsonParse(R"({"7": [9, 9, 4000000000]})").toMap());
    EXPECT_EQ(read.getTokenIDs(7), (QSet<quint32>{9, 4000000000u}));
}
