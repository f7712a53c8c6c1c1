#include "admin/ComponentFieldTypeOperators.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QVariantMap document(const char* json)
{
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

const char* kDocument = R"({
  "ip": {"list": [["eq", "is"], ["ne", "is not"]], "is": "eq", "isnot": "ne", "incompatible_units": ["minutes"]},
  "timespan": {"list": ["lt", [], ["within", "within the last", "timespan"]], "default": "within",
               "units": ["seconds", "minutes", "days"], "default_unit": "days"}
})";

} // namespace

TEST(ComponentFieldTypeOperators, ReadsOperatorsFromTheDocument)
{
    ComponentFieldTypeOperators::buildAllFromVariant(document(kDocument));

    const auto timespan = ComponentFieldTypeOperators::listForType(ComponentField::Timespan);
    // The empty element is skipped; a plain string is key and name at once.
    ASSERT_EQ(timespan.size(), 2);
    EXPECT_EQ(timespan[0].key, "lt");
    EXPECT_EQ(timespan[0].name, "lt");
    EXPECT_EQ(timespan[0].type, ComponentField::NoType);
    EXPECT_EQ(timespan[1].key, "within");
    EXPECT_EQ(timespan[1].name, "within the last");
    EXPECT_EQ(timespan[1].type, ComponentField::Timespan);

    EXPECT_EQ(ComponentFieldTypeOperators::defaultForType(ComponentField::Timespan), "within");
    EXPECT_EQ(ComponentFieldTypeOperators::forType(ComponentField::Timespan).defaultUnit, "days");
    EXPECT_EQ(ComponentFieldTypeOperators::isOperatorKeyForType(ComponentField::IP), "eq");
    EXPECT_EQ(ComponentFieldTypeOperators::isNotOperatorForType(ComponentField::IP).name, "is not");
    EXPECT_EQ(ComponentFieldTypeOperators::incompatibleUnits(ComponentField::IP), QStringList{"minutes"});
}

TEST(ComponentFieldTypeOperators, OperatorUnitsLeaveOutTheColumnTypesIncompatibleUnits)
{
    ComponentFieldTypeOperators::buildAllFromVariant(document(kDocument));
    const auto within = ComponentFieldTypeOperators::listForType(ComponentField::Timespan).at(1);
    EXPECT_EQ(within.units(ComponentField::IP), (QStringList{"seconds", "days"}));
    EXPECT_EQ(within.units(ComponentField::Timespan), (QStringList{"seconds", "minutes", "days"}));
}

TEST(ComponentFieldTypeOperators, LookupWithoutDocumentGivesEmptyValuesAndAnEntry)
{
    EXPECT_FALSE(ComponentFieldTypeOperators::isListBuilt());
    EXPECT_TRUE(ComponentFieldTypeOperators::listForType(ComponentField::String).isEmpty());
    const auto op = ComponentFieldTypeOperators::isOperatorForType(ComponentField::String);
    EXPECT_TRUE(op.key.isNull());
    EXPECT_EQ(op.type, ComponentField::NoType);
    EXPECT_TRUE(ComponentFieldTypeOperators::isListBuilt());
}

TEST(ComponentFieldTypeOperators, FirstNameOfOneTypeWinsAndRebuildReplacesTheTable)
{
    std::vector<ComponentField::Type> seen;
    ComponentFieldTypeOperators::buildAllFromVariant(
        document(R"({"zeta": {"default": "z"}, "alpha": {"default": "a"}, "int": {"default": "i"}})"),
        [&](ComponentField::Type type, const ComponentFieldTypeOperators&) { seen.push_back(type); });
    EXPECT_EQ(ComponentFieldTypeOperators::defaultForType(ComponentField::Relation), "a");
    EXPECT_EQ(seen.size(), 3u);

    ComponentFieldTypeOperators::buildAllFromVariant(document(R"({"bool": {"default": "b"}})"));
    EXPECT_EQ(g_AllOperators().size(), 1);
    EXPECT_TRUE(ComponentFieldTypeOperators::defaultForType(ComponentField::Int).isNull());
}
