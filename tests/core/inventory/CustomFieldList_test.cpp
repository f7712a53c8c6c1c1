// The serialised form of custom field definitions: the server's list read into definitions,
// what reading normalises, what writing leaves out and adds, and refusal of damaged input.
#include "core/inventory/CustomFieldList.h"

#include "core/foundation/VariantTools.h"

#include "support/QtPrinters.h"
#include "support/TestRoot.h"

#include <QFile>
#include <QJsonDocument>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Reads the file anew on each call, so a test may change its list freely. A file that fails to
// open is recorded as a failure and gives an empty list.
QVariantList serverList()
{
    QFile file(hxtest::testDataPath("core/inventory/testdata/custom_field_definitions.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).toVariant().toList();
}

} // namespace

TEST(CustomFieldListTest, ReadsTheServersListIntoNormalisedDefinitions)
{
    bool ok = false;
    const CustomFieldList fields = CustomFieldList::fromVariant(serverList(), &ok);
    // Has to stop the test here: the lines below index the list, which is empty after a failed
    // read.
    ASSERT_TRUE(ok);
    ASSERT_EQ(fields.size(), 4);

    // The list keeps the server's order, so the index picks the definition.
    const CustomField& dept = *fields[0];
    EXPECT_EQ(dept.fieldName(), "dept");
    EXPECT_EQ(dept.provider(), CustomField::Provider::ClientCommandLine);
    EXPECT_TRUE(dept.arePossibleValuesRestricted());
    EXPECT_TRUE(dept.useDefaultValue());
    EXPECT_EQ(dept.defaultValue(), QVariant(QString("Sales")));
    EXPECT_TRUE(dept.isUsedInSmartGroups());
    EXPECT_FALSE(dept.isUsedInFilesets());
    // Taken from the definition as it was read; a later change of the field does not belong to it.
    EXPECT_TRUE(dept.originallyGlobal);
    // A command-line field carries no script data.
    EXPECT_TRUE(dept.definition().m_data.value("metadata").toMap().isEmpty());

    const CustomField& seats = *fields[1];
    EXPECT_EQ(seats.dataType(), CustomFieldDataType(ComponentField::Int));
    // Choices in the type's form; "x" becomes 0. The default 3 is no choice: cleared, still in use.
    EXPECT_EQ(seats.choices(), QVariantList({1, 2, 0}));
    // useDefaultValue() and a valid defaultValue() are separate facts. The field still wants a
    // default although the one it had was refused, so code that uses the default must check the
    // value too.
    EXPECT_TRUE(seats.useDefaultValue());
    EXPECT_FALSE(seats.defaultValue().isValid());
    EXPECT_EQ(seats.scriptSource(ScriptPlatform::MacOS), "#!/bin/sh\necho 2\n");
    EXPECT_EQ(seats.scriptArguments(ScriptPlatform::MacOS), QStringList({"-q"}));
    EXPECT_EQ(seats.scriptEnvironment(ScriptPlatform::MacOS), (ScriptEnvironment{{"MODE", "fast"}}));
    EXPECT_TRUE(seats.mustExitZero(ScriptPlatform::MacOS));
    EXPECT_FALSE(seats.isReplaceLineFeed(ScriptPlatform::MacOS));
    // The server's map replaces the new field's defaults.
    EXPECT_FALSE(seats.mustExitZero(ScriptPlatform::Linux));

    const CustomField& encrypted = *fields[2];
    EXPECT_FALSE(encrypted.arePossibleValuesRestricted());
    EXPECT_TRUE(encrypted.choices().isEmpty());
    // Read from the raw map and not through defaultValue(), since the stored text is what matters
    // here.
    EXPECT_EQ(encrypted.definition().m_data.value("default_value").toString(), "1");

    const CustomField& warranty = *fields[3];
    EXPECT_FALSE(warranty.useDefaultValue());
    // A new field has object class 1, so 2 can only come from the server's metadata.
    EXPECT_EQ(warranty.ldapObjectClass(), 2);
    EXPECT_EQ(warranty.ldapAttributeName(), "warrantyEnd");
}

TEST(CustomFieldListTest, WrittenFormReadsBackTheSame)
{
    const CustomFieldList fields = CustomFieldList::fromVariant(serverList());
    const QVariantList written = fields.toVariant();
    ASSERT_EQ(written.size(), 4);
    const QVariantMap dept = written[0].toMap();
    // Unknown keys stay; inbound-only usage keys are not written; nothing was renamed.
    EXPECT_EQ(dept.value("id").toInt(), 12);
    // The usage keys are taken in by fromVariant() and answer calls such as isUsedInSmartGroups(),
    // but they do not go back out. The other two keys are written only after a rename or on
    // request.
    for (const char* key : {"used_in_smart_groups", "used_in_workflows", "original_field_name", "remove_existing_associations"})
        EXPECT_FALSE(dept.contains(key)) << key;

    // Through JSON and back, as the definition cache keeps it.
    const QVariantList again = QJsonDocument::fromVariant(written).toVariant().toList();
    bool ok = false;
    const CustomFieldList reread = CustomFieldList::fromVariant(again, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(reread.size(), fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(fields[i]->fieldName().toStdString());
        EXPECT_EQ(reread[i]->fieldName(), fields[i]->fieldName());
        EXPECT_EQ(reread[i]->dataType(), fields[i]->dataType());
        EXPECT_EQ(reread[i]->provider(), fields[i]->provider());
        EXPECT_EQ(reread[i]->choices(), fields[i]->choices());
        EXPECT_EQ(reread[i]->defaultValue(), fields[i]->defaultValue());
        EXPECT_EQ(reread[i]->arePossibleValuesRestricted(), fields[i]->arePossibleValuesRestricted());
        // A default cleared for not being a choice is written as null: read back, it is not in use.
        EXPECT_EQ(reread[i]->useDefaultValue(), fields[i]->useDefaultValue() && fields[i]->defaultValue().isValid());
        // Comparing the JSON text checks the written form itself, whatever type QVariant uses to
        // hold a number or a null.
        EXPECT_EQ(QJsonDocument::fromVariant(reread[i]->toVariant()).toJson(),
                  QJsonDocument::fromVariant(fields[i]->toVariant()).toJson());
    }
}

TEST(CustomFieldListTest, DamagedInputFailsTheWholeList)
{
    const QVariantList good = serverList();
    struct Case {
        const char* name;
        QVariant element;
    };
    // Each element is bad for one reason. Type names are matched with their case, so "String" is
    // as unknown as "float".
    const Case cases[] = {
        {"unknown data type", QVariantMap{{"field_name", "f"}, {"data_type", "float"}}},
        {"no data type", QVariantMap{{"field_name", "f"}}},
        {"data type of another case", QVariantMap{{"field_name", "f"}, {"data_type", "String"}}},
        {"element is no map", QVariant(QString("field"))},
        {"element is a list", QVariantList{1, 2}},
    };
    for (const Case& c : cases) {
        QVariantList list = good;
        // Placed between good definitions, so a reader that kept those before the damage, or
        // skipped just the bad one, would fail.
        list.insert(1, c.element);
        // Starts as true so that the false checked below must have been written by the call.
        bool ok = true;
        EXPECT_TRUE(CustomFieldList::fromVariant(list, &ok).isEmpty()) << c.name;
        EXPECT_FALSE(ok) << c.name;
        // The ok pointer is optional; without it the empty list is the only sign of failure.
        EXPECT_TRUE(CustomFieldList::fromVariant(list).isEmpty()) << c.name;
    }
    EXPECT_TRUE(CustomField::fromVariant({{"data_type", "float"}}).isNull());

    // An empty list is valid input. It gives the same empty result as a failure, so only ok tells
    // the two apart.
    bool ok = false;
    EXPECT_TRUE(CustomFieldList::fromVariant({}, &ok).isEmpty());
    EXPECT_TRUE(ok);
}

TEST(CustomFieldListTest, WrittenFormMarksRenamesAndDropsEmptyChoices)
{
    const CustomFieldList fields = CustomFieldList::fromVariant(
        {QVariantMap{{"field_name", "dept"}, {"data_type", "string"}},
         QVariantMap{{"field_name", "site"}, {"data_type", "string"}}});
    ASSERT_EQ(fields.size(), 2);
    // The field still remembers "dept", the name it was read with. Writing compares the two names
    // and adds original_field_name only where they differ.
    fields[0]->setFieldName("department");
    // Writing leaves out the empty text and the null, so just "a" goes out. The field itself keeps
    // its three choices, as the size check below shows: toVariant() does not change the
    // definition.
    fields[1]->setChoices({"a", "", QVariant()});
    fields[1]->removeExistingAssociations = true;
    const QVariantList written = fields.toVariant();
    EXPECT_EQ(written[0].toMap().value("original_field_name").toString(), "dept");
    EXPECT_FALSE(written[1].toMap().contains("original_field_name"));
    EXPECT_EQ(written[1].toMap().value("remove_existing_associations"), QVariant(true));
    EXPECT_EQ(written[1].toMap().value("choices").toList(), QVariantList({"a"}));
    EXPECT_EQ(fields[1]->choices().size(), 3);

    // With this flag the rename is written without naming the former field.
    fields[0]->omitOriginalFieldName = true;
    EXPECT_FALSE(fields.toVariant()[0].toMap().contains("original_field_name"));

    // A field never read from the server writes a null original name once it has one.
    CustomFieldList made{QSharedPointer<CustomField>(new CustomField)};
    made[0]->setFieldName("fresh");
    const QVariantMap fresh = made.toVariant()[0].toMap();
    // value() on a missing key would count as null as well, so the presence of the key is checked
    // first.
    ASSERT_TRUE(fresh.contains("original_field_name"));
    EXPECT_TRUE(isVariantNull(fresh.value("original_field_name")));
}

TEST(CustomFieldListTest, PurgeAllNormalisesEveryDefinition)
{
    const CustomFieldList fields = CustomFieldList::fromVariant(
        {QVariantMap{{"field_name", "a"}, {"data_type", "string"}}, QVariantMap{{"field_name", "b"}, {"data_type", "int"}}});
    ASSERT_EQ(fields.size(), 2);
    // Neither definition names a provider, so neither is entitled to script metadata. Setting a
    // source after the read puts some back, which gives purgeAll() something to remove.
    for (const QSharedPointer<CustomField>& f : fields)
        f->setScriptSource("echo", ScriptPlatform::MacOS);
    // Works on a const list because the list holds shared pointers: the fields behind them change,
    // the list does not.
    fields.purgeAll();
    for (const QSharedPointer<CustomField>& f : fields)
        EXPECT_TRUE(f->definition().m_data.value("metadata").toMap().isEmpty());
}

TEST(CustomFieldListTest, LegacyFieldsAreTheSameFromAnyThread)
{
    // The order counts: this is the list's own order, not the sorted one that the ini file shows.
    const QStringList expected{"department", "building", "location", "monitor_id"};
    std::atomic<int> mismatches{0};
    QList<QThread*> threads;
    // The threads are created first and started in a separate loop, so that their calls can
    // overlap. They only count mismatches; the check is made in the test's own thread at the end.
    for (int i = 0; i < 4; ++i)
        threads.append(QThread::create([&] {
            if (defaultOldCF() != expected)
                ++mismatches;
        }));
    for (QThread* thread : threads)
        thread->start();
    for (QThread* thread : threads) {
        // Deleting a QThread that is still running aborts the program, so each one is waited for
        // first.
        thread->wait();
        delete thread;
    }
    EXPECT_EQ(mismatches.load(), 0);
    // Equal addresses show that the calls hand out a reference to one shared list and not a copy.
    EXPECT_EQ(&defaultOldCF(), &defaultOldCF());
}
