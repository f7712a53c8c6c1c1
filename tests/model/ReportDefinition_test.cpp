// The report definition record and the administrator record it nests: the wire keys
// its accessors use, what an empty record reads, and when the nullable keys count as present.
// The enum's table is checked with the other records' enums.

#include "model/HXIReportDefinition.h"
#include "model/HXIUser.h"

#include <gtest/gtest.h>

// Builds report definitions through their setters or from a plain variant map, then checks both
// the typed getters and the raw map in m_data behind them. Each test has its own record, so their
// order does not matter. The first fills the record and compares its stored keys and values. The
// others begin with missing, oddly typed, null or empty values and check what the getters,
// hasAttributes() and the map make of them.
TEST(ReportDefinitionRecord, AccessorsUseTheServersKeys)
{
    HXIReportDefinition report;
    report.setType(HXIReportDefinition::EType::QueryReport);
    report.setSchedule({{QStringLiteral("hour"), QStringLiteral("3")}});
    report.setAddressees(QStringLiteral("it@example.com"));
    report.setSubject(QStringLiteral("Weekly"));
    report.setHeader(QStringLiteral("Seats"));
    // Too large for 32 bits, whose unsigned limit is 4294967295, so an id narrowed to int on the
    // way in or out would fail the checks below.
    report.setQueryId(Q_INT64_C(5000000000));
    report.setAttributes({{QStringLiteral("sort_order"), QStringLiteral("asc")}});
    report.setUser(HXIUser::fromVariant({{QStringLiteral("id"), 4}}));

    // QVariantMap hands out its keys sorted, so the list is alphabetical whatever the order of the
    // setters. Comparing the whole list also catches a setter that writes an extra key.
    EXPECT_EQ(report.m_data.keys(),
              (QStringList{"addressees", "attributes", "header", "queryId", "schedule", "subject", "type", "user"}));
    EXPECT_EQ(report.value(QStringLiteral("type")), QVariant(1));
    EXPECT_EQ(report.value(QStringLiteral("queryId")).toLongLong(), Q_INT64_C(5000000000));
    EXPECT_EQ(report.getQueryId(), Q_INT64_C(5000000000));
    EXPECT_EQ(report.getSchedule().value(QStringLiteral("hour")), QVariant(QStringLiteral("3")));
    EXPECT_EQ(report.getAddressees(), QStringLiteral("it@example.com"));
    EXPECT_EQ(report.getSubject(), QStringLiteral("Weekly"));
    EXPECT_EQ(report.getHeader(), QStringLiteral("Seats"));
    EXPECT_EQ(report.getUser().m_data, (QVariantMap{{QStringLiteral("id"), 4}}));

    EXPECT_EQ(HXIReportDefinition::componentName(), QStringLiteral("ReportDefinition"));
    EXPECT_EQ(HXIUser::componentName(), QStringLiteral("User"));
}

TEST(ReportDefinitionRecord, EmptyRecordReadsEmptyValues)
{
    const HXIReportDefinition report = HXIReportDefinition::fromVariant(QVariantMap());
    // A missing type reads as LicenseReport and not as Invalid, so getType() alone cannot tell an
    // absent type from a license report.
    EXPECT_EQ(report.getType(), HXIReportDefinition::EType::LicenseReport);
    EXPECT_TRUE(report.getSchedule().isEmpty());
    EXPECT_TRUE(report.getAttributes().isEmpty());
    EXPECT_FALSE(report.hasAttributes());
    EXPECT_TRUE(report.getAddressees().isNull());
    EXPECT_TRUE(report.getSubject().isNull());
    EXPECT_TRUE(report.getHeader().isNull());
    EXPECT_EQ(report.getQueryId(), 0);
    EXPECT_TRUE(report.getUser().m_data.isEmpty());
}

TEST(ReportDefinitionRecord, TypeReadsNumbersOfAnyJsonForm)
{
    // The stored 1, "1" and 1.0 give the same value. A number without a listed type, such as 7,
    // gives Invalid, while "query" does not convert to a number and reads like a missing key.
    const struct {
        const char* name;
        QVariant stored;
        HXIReportDefinition::EType expected;
    } cases[] = {
        {"integer", QVariant(1), HXIReportDefinition::EType::QueryReport},
        {"text", QVariant(QStringLiteral("1")), HXIReportDefinition::EType::QueryReport},
        {"real", QVariant(1.0), HXIReportDefinition::EType::QueryReport},
        {"unlisted", QVariant(7), HXIReportDefinition::EType::Invalid},
        {"not a number", QVariant(QStringLiteral("query")), HXIReportDefinition::EType::LicenseReport},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HXIReportDefinition::fromVariant({{QStringLiteral("type"), c.stored}}).getType(), c.expected);
    }
}

TEST(ReportDefinitionRecord, EmptyMapsAreStoredAndCountAsPresent)
{
    HXIReportDefinition report;
    report.setAttributes(QVariantMap());
    EXPECT_TRUE(report.hasAttributes());
    report.insert(QStringLiteral("attributes"), QVariant());
    EXPECT_FALSE(report.hasAttributes());
    // This variant is valid yet null, so a presence check that relied on isValid() would wrongly
    // count it.
    report.insert(QStringLiteral("attributes"), QVariant::fromValue(nullptr));
    EXPECT_FALSE(report.hasAttributes()) << "a JSON null";

    report.setUser(HXIUser::fromVariant(QVariantMap()));
    // An empty nested record must still be written as an empty map, not dropped.
    ASSERT_TRUE(report.contains(QStringLiteral("user")));
    EXPECT_EQ(report.value(QStringLiteral("user")), QVariant(QVariantMap()));
    report.setSchedule(QVariantMap());
    EXPECT_EQ(report.value(QStringLiteral("schedule")), QVariant(QVariantMap()));
}
