// Custom field values: conversion to the four data types, the check of one collected value
// against its definition, the definition's own validation and the status texts.
#include "core/inventory/CustomField.h"
#include "core/inventory/CustomFieldList.h"

#include "core/foundation/VariantTools.h"

#include "support/QtPrinters.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Goes through fromVariant(), so the tests see definitions in the normal form that reading gives
// them. A refused map is recorded as a failure, and null is returned.
QSharedPointer<CustomField> field(const QVariantMap& map)
{
    QSharedPointer<CustomField> result = CustomField::fromVariant(map);
    EXPECT_FALSE(result.isNull());
    return result;
}

// Passing choices is enough to make the field restricted; without them it accepts what its type
// accepts.
QSharedPointer<CustomField> typed(const QString& type, const QVariantList& choices = {})
{
    return field({{"field_name", "f"}, {"data_type", type}, {"choices", choices}});
}

const QDateTime kMay1 = QDateTime(QDate(2024, 5, 1), QTime(8, 30), Qt::UTC);

} // namespace

TEST(CustomFieldDataTypeTest, ConvertsByTheValuesTypeToTheTargetValue)
{
    struct Case {
        ComponentField::Type type;
        QVariant input;
        QVariant expected; // invalid: the conversion gives an invalid value
    };
    // Conversion is lenient. Text that is no number gives the integer 0, and text counts as true
    // unless it is empty, "0" or "false" in any case, so "no" is true. Null, lists, maps and
    // unsupported target types give an invalid value instead.
    const Case cases[] = {
        {ComponentField::String, 42, QString("42")},
        {ComponentField::String, QVariant(), QVariant()},
        {ComponentField::String, QVariantList{"a"}, QVariant()},
        {ComponentField::Int, QString("17"), 17},
        {ComponentField::Int, QString("no number"), 0},
        {ComponentField::Int, QVariantMap{{"a", 1}}, QVariant()},
        {ComponentField::Bool, QString("FALSE"), false},
        {ComponentField::Bool, QString("0"), false},
        {ComponentField::Bool, QString(""), false},
        {ComponentField::Bool, QString("no"), true},
        {ComponentField::Bool, QVariant(), QVariant()},
        {ComponentField::DateTime, QString("2024-05-01T08:30:00Z"), kMay1},
        {ComponentField::DateTime, QVariant(), QVariant()},
        {ComponentField::Float, QString("1.5"), QVariant()},
        {ComponentField::Relation, QString("x"), QVariant()},
    };
    for (const Case& c : cases) {
        const QVariant result = CustomFieldDataType(c.type).converted(c.input);
        SCOPED_TRACE(testing::Message() << "type " << c.type << " input " << c.input.toString().toStdString());
        if (!c.expected.isValid()) {
            EXPECT_FALSE(result.isValid());
            continue;
        }
        // QVariant compares numbers of different types by their value, so the type is checked
        // separately: 17 held as a 64-bit integer would pass the next line.
        EXPECT_EQ(result.metaType(), c.expected.metaType());
        EXPECT_EQ(result, c.expected);
    }
    const QDateTime utc = CustomFieldDataType(ComponentField::DateTime).converted(QString("2024-05-01T08:30:00Z")).toDateTime();
    // Date-times compare equal when they name the same instant, even in different zones, so the
    // UTC form needs a check of its own.
    EXPECT_EQ(utc.timeSpec(), Qt::UTC);
    EXPECT_FALSE(CustomFieldDataType(ComponentField::DateTime).converted(QString("tomorrow")).toDateTime().isValid());
}

TEST(CustomFieldDataTypeTest, DuplicatesAreFoundAfterConversion)
{
    // The offset is 7200 seconds, two hours ahead of UTC: this shows 10:30 on the clock but is the
    // same instant as kMay1.
    const QDateTime sameInstantElsewhere = kMay1.toTimeZone(QTimeZone(7200));
    struct Case {
        ComponentField::Type type;
        QVariantList values;
        bool duplicates;
    };
    // Values are compared in their converted form. "x" becomes 0 and so collides with 0; a null
    // text equals an empty one; two texts that are no dates both become invalid date-times and
    // count as the same. Bool and Float report no duplicates, even for equal values.
    const Case cases[] = {
        {ComponentField::String, {"a", "A"}, false},
        {ComponentField::String, {"a", "b", "a"}, true},
        {ComponentField::String, {QString(), QString("")}, true},
        {ComponentField::Int, {1, "1"}, true},
        {ComponentField::Int, {"x", 0}, true},
        {ComponentField::Int, {1, 2, 3}, false},
        {ComponentField::DateTime, {kMay1, sameInstantElsewhere}, true},
        {ComponentField::DateTime, {kMay1, "2024-05-01T08:30:00Z"}, true},
        {ComponentField::DateTime, {"junk", "other junk"}, true},
        {ComponentField::DateTime, {kMay1, kMay1.addSecs(60)}, false},
        {ComponentField::Bool, {true, true}, false},
        {ComponentField::Float, {1, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CustomFieldDataType(c.type).hasDuplicates(c.values), c.duplicates)
            << "type " << c.type << " index " << (&c - cases);
}

TEST(CustomFieldDataTypeTest, ValidityEnumerabilityAndSamples)
{
    for (ComponentField::Type type : {ComponentField::String, ComponentField::Int, ComponentField::DateTime, ComponentField::Bool})
        EXPECT_TRUE(CustomFieldDataType(type).isValid()) << type;
    // These types exist for components but not for custom fields: they are invalid here and offer
    // no sample.
    for (ComponentField::Type type : {ComponentField::Float, ComponentField::Date, ComponentField::IP, ComponentField::JsonDict,
                                      ComponentField::Relation, ComponentField::NoType}) {
        EXPECT_FALSE(CustomFieldDataType(type).isValid()) << type;
        EXPECT_FALSE(CustomFieldDataType(type).sampleValue().isValid()) << type;
    }
    // A Bool has no list of choices to pick from, which is why the choice rules in the tests below
    // pass over it.
    EXPECT_FALSE(CustomFieldDataType(ComponentField::Bool).isEnumerable());
    EXPECT_TRUE(CustomFieldDataType(ComponentField::Int).isEnumerable());
    EXPECT_EQ(CustomFieldDataType().type(), ComponentField::String);
    EXPECT_EQ(CustomFieldDataType(ComponentField::String).sampleValue(), QVariant(QString("Foo")));
    EXPECT_EQ(CustomFieldDataType(ComponentField::Int).sampleValue(), QVariant(123));
    EXPECT_EQ(CustomFieldDataType(ComponentField::Bool).sampleValue(), QVariant(true));
    EXPECT_EQ(CustomFieldDataType(ComponentField::DateTime).sampleValue().toDateTime().timeSpec(), Qt::UTC);
}

// Every outcome of the value check: the status, and the value as the check leaves it.
TEST(CustomFieldValueCheckTest, StatusAndNormalisedValueByTypeAndChoices)
{
    struct Case {
        const char* name;
        QString type;
        QVariantList choices; // non-empty: restricted
        QVariant input;
        int status;
        QVariant value; // invalid: left invalid (or null, for a null input)
    };
    // The check runs in two steps: a value that cannot be converted gets status 2, and a converted
    // value missing from the choices gets 3. For "42" with choices 1 and 2, the conversion gives
    // 42, which is not found, hence 3. 99999999999 is above 2147483647, the largest 32-bit
    // integer, and fails in the first step.
    const Case cases[] = {
        {"text stays text", "string", {}, QString("Main office"), 0, QString("Main office")},
        {"number becomes text", "string", {}, 7, 0, QString("7")},
        {"restricted text among choices", "string", {"a", "b"}, QString("b"), 0, QString("b")},
        {"choices compare case-sensitively", "string", {"a", "b"}, QString("A"), 3, QVariant()},
        {"integer text", "int", {}, QString("42"), 0, 42},
        {"negative integer text", "int", {}, QString("-5"), 0, -5},
        {"text that is no integer", "int", {}, QString("forty-two"), 2, QVariant()},
        {"fraction is no integer", "int", {}, QString("4.5"), 2, QVariant()},
        {"beyond 32 bits", "int", {}, QString("99999999999"), 2, QVariant()},
        {"integer not among choices", "int", {"1", "2"}, QString("42"), 3, QVariant()},
        {"integer among choices", "int", {"1", "2"}, QString("2"), 0, 2},
        {"null unrestricted", "int", {}, QVariant(), 0, QVariant()},
        {"null restricted", "int", {"1"}, QVariant(), 3, QVariant()},
        {"null text restricted", "string", {"a"}, QString(), 3, QVariant()},
        {"ISO date-time", "datetime", {}, QString("2024-05-01T08:30:00Z"), 0, kMay1},
        {"no date-time", "datetime", {}, QString("next tuesday"), 2, QVariant()},
        {"date-time among choices", "datetime", {"2024-05-01T08:30:00Z"}, QString("2024-05-01T08:30:00Z"), 0, kMay1},
        {"date-time not among choices", "datetime", {"2024-05-01T08:30:00Z"}, QString("2024-05-02T08:30:00Z"), 3, QVariant()},
        {"bool text", "bool", {}, QString("true"), 0, true},
        {"bool zero", "bool", {}, QString("0"), 0, false},
        {"bool ignores the restricted flag", "bool", {true}, QString("0"), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSharedPointer<CustomField> f = typed(c.type, c.choices);
        // The check rewrites its argument, so it gets a copy and the case keeps its input for the
        // comparisons below.
        QVariant value = c.input;
        EXPECT_EQ(f->convertAndValidateValue(value), c.status);
        if (c.value.isValid()) {
            // Type first, then value, as equal numbers of different types would otherwise pass.
            EXPECT_EQ(value.metaType(), c.value.metaType());
            EXPECT_EQ(value, c.value);
        } else if (isVariantNull(c.input)) {
            // A null input may come out as an invalid variant or as a null of its own type, and
            // both are accepted. A refused value that was not null has to become invalid.
            EXPECT_TRUE(isVariantNull(value));
        } else {
            EXPECT_FALSE(value.isValid());
        }
    }
}

TEST(CustomFieldValueCheckTest, ConvertedIsLenientWhereTheCheckIsStrict)
{
    const QSharedPointer<CustomField> f = typed("int");
    EXPECT_EQ(f->dataType().converted(QString("abc")), QVariant(0));
    QVariant value = QString("abc");
    // converted() turns "abc" into 0, which a reader could not tell from a real 0. The check
    // therefore reports status 2 and clears the value instead of passing the 0 on.
    EXPECT_EQ(f->convertAndValidateValue(value), 2);
    EXPECT_FALSE(value.isValid());
}

TEST(CustomFieldValidationTest, EachRuleSetsItsError)
{
    using E = CustomField::Error;
    // Builds a field that is valid apart from what the case changes: the display name is filled
    // in, and extra entries replace the basic ones under the same key.
    auto named = [](const QString& name, const QVariantMap& extra = {}) {
        QVariantMap map{{"field_name", name}, {"display_name", "Shown"}, {"data_type", "string"}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            map.insert(it.key(), it.value());
        return field(map);
    };
    const QSharedPointer<CustomField> otherDept = named("Dept");
    const QSharedPointer<CustomField> sameDept = named("dept");
    const QSharedPointer<CustomField> otherEmpty = named("");
    struct Case {
        const char* name;
        QSharedPointer<CustomField> subject;
        // Names in this list are compared without regard to case, and a match gives
        // FieldNameDuplicate. The subject may be in the list itself and is not counted as its own
        // duplicate.
        CustomFieldList first;
        // Names here have to match exactly, and a match gives FieldNameTaken. The list is not
        // consulted once the first one has produced a duplicate.
        CustomFieldList second;
        QSet<E> errors;
    };
    const QSharedPointer<CustomField> dept = named("dept");
    const QSharedPointer<CustomField> empty = named("");
    // The same dept and empty objects serve several cases, so the table also relies on validate()
    // starting afresh: an error left over from the case before would show up in the next. Two
    // empty names give two errors at once, while a duplicate in the first list hides the exact
    // match in the second.
    const Case cases[] = {
        {"clean", dept, {dept}, {dept}, {}},
        {"duplicate ignoring case in the first list", dept, {dept, otherDept}, {}, {E::FieldNameDuplicate}},
        {"second list compares exactly", dept, {}, {otherDept}, {}},
        {"taken in the second list", dept, {}, {sameDept}, {E::FieldNameTaken}},
        {"duplicate stops before the second list", dept, {otherDept}, {sameDept}, {E::FieldNameDuplicate}},
        {"trailing underscore", named("dept_"), {}, {}, {E::FieldNameTrailingUnderscore}},
        {"empty name", empty, {empty}, {}, {E::FieldNameEmpty}},
        {"two empty names", empty, {empty, otherEmpty}, {}, {E::FieldNameEmpty, E::FieldNameDuplicate}},
        {"empty display name", named("x", {{"display_name", ""}}), {}, {}, {E::DisplayNameEmpty}},
        {"restricted choices duplicate after conversion", named("x", {{"data_type", "int"}, {"choices", QVariantList{"1", 1}}}),
         {}, {}, {E::ChoicesDuplicate}},
        {"LDAP without attribute name", named("x", {{"provider", 3}}), {}, {}, {E::LdapAttributeNameMissing}},
        {"LDAP with attribute name", named("x", {{"provider", 3}, {"metadata", QVariantMap{{"LDAP", QVariantMap{{"attributename", "ou"}}}}}}),
         {}, {}, {}},
        {"IDP without path", named("x", {{"provider", 4}}), {}, {}, {E::IdpAttributePathMissing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.subject->validate(c.first, c.second);
        EXPECT_EQ(c.subject->errors(), c.errors);
        // The count has to agree with the set, as it is offered separately to listeners of
        // errorCountChanged.
        EXPECT_EQ(c.subject->errorCount(), c.errors.size());
    }
}

TEST(CustomFieldValidationTest, ErrorsClearWhenTheCauseGoesAndTheCountSignalTracksTheNumber)
{
    const QSharedPointer<CustomField> f = field({{"field_name", "x"}, {"display_name", "X"}, {"data_type", "string"}});
    QSignalSpy counts(f.data(), &CustomField::errorCountChanged);
    // The field is restricted but has no choices to restrict it to, which gives ChoicesMissing.
    f->setPossibleValuesRestricted(true);
    f->validate({}, {});
    EXPECT_EQ(f->errors(), QSet<CustomField::Error>{CustomField::ChoicesMissing});
    // A Bool cannot be enumerated, so the missing choices no longer matter although the restricted
    // flag is still set.
    f->setDataType(CustomFieldDataType(ComponentField::Bool));
    f->validate({}, {});
    EXPECT_EQ(f->errorCount(), 0);

    f->setProvider(CustomField::Provider::LDAP);
    f->validate({}, {});
    EXPECT_EQ(f->errors(), QSet<CustomField::Error>{CustomField::LdapAttributeNameMissing});
    // One error swapped for another: the number stays, no signal.
    f->setProvider(CustomField::Provider::IDP);
    f->validate({}, {});
    EXPECT_EQ(f->errors(), QSet<CustomField::Error>{CustomField::IdpAttributePathMissing});
    f->setProvider(CustomField::Provider::Administrator);
    f->validate({}, {});
    EXPECT_EQ(f->errorCount(), 0);
    // The count went 0, 1, 0, 1, 0. That is four changes, with none for the step from the LDAP
    // error to the IDP one, where it stayed 1.
    ASSERT_EQ(counts.size(), 4);
    EXPECT_EQ(counts.at(0).at(0).toInt(), 1);
    EXPECT_EQ(counts.at(1).at(0).toInt(), 0);
    EXPECT_EQ(counts.at(2).at(0).toInt(), 1);
    EXPECT_EQ(counts.at(3).at(0).toInt(), 0);
}

TEST(CustomFieldStatusTest, TextsOfTheStatusCodes)
{
    // Statuses 0, 2 and 3 are those the value check returns. Only the text for 7 takes in the name
    // passed as second argument. The codes 4, 9 and -1 have no text and give a null string.
    const std::pair<int, QString> cases[] = {
        {0, "Success"},
        {1, "Failure"},
        {2, "Conversion Error"},
        {3, "Value Not Acceptable"},
        {4, QString()},
        {5, "Attribute Does Not Exist In LDAP Schema"},
        {6, "Matching LDAP User Not Found"},
        {7, "An Expected LDAP Computer 'mac-17' Was Not Found For This Client"},
        {9, QString()},
        {-1, QString()},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(convertCFStatusToString(code, "mac-17"), text) << code;
        // A null QString compares equal to an empty one, so the line above would accept "" for an
        // unknown code; this one requires a true null.
        EXPECT_EQ(convertCFStatusToString(code, "mac-17").isNull(), text.isNull()) << code;
    }
}
