// The report's schedule, definition and display attributes: how each is made and what its
// map then holds.

#include "admin/ReportAttributes.h"
#include "admin/ReportDefinition.h"
#include "admin/ScheduleData.h"
#include "core/foundation/JsonHelpers.h"

#include <QMetaType>

#include <gtest/gtest.h>

#include <functional>

TEST(ScheduleData, RulesOfMakingAndSetting)
{
    // Each row makes one schedule and lists what it must hold. Making is wrapped in a function so
    // that it runs inside the loop, under the trace that names the row.
    const struct {
        const char* name;
        std::function<ScheduleData()> make;
        QStringList fields; // minute, hour, day, day of week, month, year
        // Keys stand in sorted order, whatever order the constructor takes the fields in.
        QByteArray json;    // the whole map
    } rows[] = {
        {"default made", [] { return ScheduleData(); }, {"*", "*", "*", "*", "*", "*"},
         R"({"day":"*","day_of_week":"*","hour":"*","minute":"*","month":"*","year":"*"})"},
        {"constructor order", [] { return ScheduleData("5", "4", "3", "2", "1", "2027"); },
         {"5", "4", "3", "2", "1", "2027"},
         R"({"day":"3","day_of_week":"2","hour":"4","minute":"5","month":"1","year":"2027"})"},
        {"empty and null texts give *", [] { return ScheduleData("", QString(), "1"); },
         {"*", "*", "1", "*", "*", "*"},
         R"({"day":"1","day_of_week":"*","hour":"*","minute":"*","month":"*","year":"*"})"},
        {"setter with an empty text", [] {
             // A null text does not leave the old "3" in place; it resets the hour to "*", as the
             // constructor does.
             ScheduleData s("0", "3");
             s.setHour(QString());
             return s;
         }, {"0", "*", "*", "*", "*", "*"},
         R"({"day":"*","day_of_week":"*","hour":"*","minute":"0","month":"*","year":"*"})"},
        {"texts are not checked", [] { return ScheduleData("*/15", "25", "L", "MON-FRI", "13", "every"); },
         {"*/15", "25", "L", "MON-FRI", "13", "every"},
         R"({"day":"L","day_of_week":"MON-FRI","hour":"25","minute":"*/15","month":"13","year":"every"})"},
        {"from a map: one field and another key", [] {
             // The five missing fields are filled in as "*" in the map itself, not just in the
             // getters, and the unknown key "owner" is carried along.
             return ScheduleData::fromVariant({{"hour", "3"}, {"owner", "anna"}});
         }, {"*", "3", "*", "*", "*", "*"},
         R"({"day":"*","day_of_week":"*","hour":"3","minute":"*","month":"*","owner":"anna","year":"*"})"},
        {"from a map: an empty text stays empty", [] { return ScheduleData::fromVariant({{"minute", ""}}); },
         {"", "*", "*", "*", "*", "*"},
         R"({"day":"*","day_of_week":"*","hour":"*","minute":"","month":"*","year":"*"})"},
        {"from a map: a number reads as its text", [] { return ScheduleData::fromVariant({{"minute", 5}}); },
         {"5", "*", "*", "*", "*", "*"},
         R"({"day":"*","day_of_week":"*","hour":"*","minute":5,"month":"*","year":"*"})"},
        {"from an empty map", [] { return ScheduleData::fromVariant({}); }, {"*", "*", "*", "*", "*", "*"},
         R"({"day":"*","day_of_week":"*","hour":"*","minute":"*","month":"*","year":"*"})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ScheduleData s = row.make();
        // Getters and map are compared separately because they can differ: a minute stored as the
        // number 5 reads as "5" but stays a number in the JSON.
        EXPECT_EQ((QStringList{s.minute(), s.hour(), s.day(), s.dayOfWeek(), s.month(), s.year()}), row.fields);
        EXPECT_EQ(jsonSerialize(s.toVariant()), row.json);
    }
}

TEST(ScheduleData, AbsentKeysReadAsUnsetAndEqualityComparesMaps)
{
    // A value is made before the lookups below, since QMetaType::fromName finds a type only once
    // it is registered.
    ScheduleData::fromVariant({});
    EXPECT_NE(QMetaType::fromName("ScheduleData").id(), 0);
    EXPECT_EQ(QMetaType::fromName("ScheduleData"), QMetaType::fromType<ScheduleData>());
    // A default-made value from the meta-type system is the all-"*" schedule.
    const QVariant made(QMetaType::fromName("ScheduleData"));
    EXPECT_EQ(made.value<ScheduleData>(), ScheduleData());

    // Both sides end up with the same six-key map, so the way a schedule was made does not matter
    // to equality.
    EXPECT_EQ(ScheduleData("0"), ScheduleData::fromVariant({{"minute", "0"}}));
    // All six fields read "*" on both sides, yet the extra key makes the maps, and so the
    // schedules, unequal.
    EXPECT_NE(ScheduleData(), ScheduleData::fromVariant({{"extra", 1}}));
}

TEST(ReportDefinition, ScheduleTravelsAsItsMap)
{
    ReportDefinition definition;
    // Reading an absent schedule gives the default one and does not add the key as a side effect.
    EXPECT_EQ(definition.getSchedule(), ScheduleData());
    EXPECT_FALSE(definition.contains("schedule"));

    // Setting a default schedule is not the same as leaving it unset: all six fields are written
    // out.
    definition.setSchedule(ScheduleData());
    EXPECT_EQ(jsonSerialize(definition.value("schedule")),
              QByteArray(R"({"day":"*","day_of_week":"*","hour":"*","minute":"*","month":"*","year":"*"})"));

    definition.setSchedule(ScheduleData("30", "6"));
    definition.setType(HXIReportDefinition::EType::QueryReport);
    EXPECT_EQ(definition.getSchedule().hour(), QStringLiteral("6"));
    // The derived getSchedule hides the one in the base. The qualified call reaches the base
    // version, which gives the raw map instead of a ScheduleData.
    EXPECT_EQ(definition.HXIReportDefinition::getSchedule().value("minute").toString(), QStringLiteral("30"));
    // The type is kept as its number, and QueryReport is 1.
    EXPECT_EQ(definition.value("type").toInt(), 1);
}

TEST(ReportAttributes, SettersAndTheirEdges)
{
    ReportAttributes attributes;
    // With no "sort_order" key at all the order is ascending.
    EXPECT_TRUE(attributes.sortOrderAsc());
    attributes.setSortOrderAsc(false);
    EXPECT_EQ(attributes.toVariant().value("sort_order").toString(), QStringLiteral("desc"));
    EXPECT_FALSE(attributes.sortOrderAsc());
    attributes.setSortOrderAsc(true);
    EXPECT_EQ(attributes.toVariant().value("sort_order").toString(), QStringLiteral("asc"));

    attributes.setSortColum(QStringLiteral("name"));
    EXPECT_EQ(attributes.sortColumn(), QStringLiteral("name"));
    // A null text removes the key, so the column is then absent from the map, not present and
    // empty.
    attributes.setSortColum(QString());
    EXPECT_FALSE(attributes.toVariant().contains("sort_column"));
    EXPECT_TRUE(attributes.sortColumn().isEmpty());

    // An empty translation map is stored under its key, unlike an empty sort column, which is
    // removed.
    attributes.setTranslations({});
    ASSERT_TRUE(attributes.toVariant().contains("translations"));
    EXPECT_TRUE(attributes.translations().isEmpty());
    attributes.setTranslations({{QStringLiteral("os"), QStringLiteral("Betriebssystem")}});
    // Comparing the whole text also proves that the sort column removed earlier left nothing
    // behind.
    EXPECT_EQ(jsonSerialize(attributes.toVariant()),
              QByteArray(R"({"sort_order":"asc","translations":{"os":"Betriebssystem"}})"));

    // Once the key is present, only the exact text "asc" means ascending. "ASC" and even a stored
    // null read as descending, although an absent key reads as ascending.
    const struct {
        const char* name;
        QVariant stored;
        bool ascending;
    } orders[] = {{"asc", "asc", true}, {"desc", "desc", false}, {"upper case", "ASC", false},
                  {"other", "up", false}, {"null", QVariant(), false}};
    for (const auto& row : orders)
        EXPECT_EQ(ReportAttributes({{"sort_order", row.stored}}).sortOrderAsc(), row.ascending) << row.name;
}
