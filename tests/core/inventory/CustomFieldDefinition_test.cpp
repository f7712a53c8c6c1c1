// The custom field definition model: a new field's defaults, the setters with their change
// signals, and the normal form a definition takes (default value, choices, metadata).
#include "core/inventory/CustomField.h"
#include "core/inventory/CustomFieldList.h"

#include "core/foundation/VariantTools.h"

#include "support/QtPrinters.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Every signal of the object, by name, in the order emitted.
class SignalLog {
public:
    // Finds the signals through the meta-object, so a signal added to CustomField is logged
    // without a change here. Starting at methodOffset() leaves out those inherited from QObject.
    explicit SignalLog(CustomField* field)
    {
        const QMetaObject* meta = field->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            const QByteArray name = method.name();
            // The leading "2" is the code that Qt's SIGNAL() macro puts before a signature, and
            // QSignalSpy expects it. The spies are held by shared pointer because a QObject cannot
            // be copied into the list.
            spies.append({name, std::make_shared<QSignalSpy>(field, ("2" + method.methodSignature()).constData())});
        }
    }
    // How often each signal was emitted since the last reset.
    QMap<QByteArray, int> counts() const
    {
        QMap<QByteArray, int> result;
        for (const auto& [name, spy] : spies)
            if (spy->count() > 0)
                result.insert(name, int(spy->count()));
        return result;
    }
    // Forgets the recorded emissions but keeps the connections.
    void reset()
    {
        for (auto& [name, spy] : spies)
            spy->clear();
    }

private:
    // Kept in the order of the meta-object's methods. Only the number of emissions per signal is
    // known from it; tests that check the order across signals connect their own lambdas.
    QList<std::pair<QByteArray, std::shared_ptr<QSignalSpy>>> spies;
};

} // namespace

TEST(CustomFieldModelTest, NewFieldHoldsTheDefaults)
{
    CustomField f;
    EXPECT_EQ(f.dataType(), CustomFieldDataType(ComponentField::String));
    EXPECT_EQ(f.provider(), CustomField::Provider::Administrator);
    EXPECT_EQ(f.displayName(), "Field");
    // Null and not just empty: the field has no name yet, and the null original name marks a field
    // that was never read from the server.
    EXPECT_TRUE(f.fieldName().isNull());
    EXPECT_TRUE(f.originalFieldName.isNull());
    EXPECT_EQ(f.scriptExtension(ScriptPlatform::MacOS), "sh");
    EXPECT_EQ(f.scriptExtension(ScriptPlatform::Linux), "sh");
    EXPECT_EQ(f.scriptExtension(ScriptPlatform::Windows), "ps1");
    for (ScriptPlatform p : {ScriptPlatform::MacOS, ScriptPlatform::Linux, ScriptPlatform::Windows}) {
        EXPECT_TRUE(f.mustExitZero(p));
        EXPECT_TRUE(f.isReplaceLineFeed(p));
    }
    EXPECT_TRUE(f.isWin64bScript());
    EXPECT_EQ(f.ldapObjectClass(), 1);
    EXPECT_EQ(f.errorCount(), 0);
    EXPECT_FALSE(f.arePossibleValuesRestricted());
    // No default is in use, so the accessor gives an invalid value, while the map below does hold
    // a default_value key, set to null.
    EXPECT_FALSE(f.defaultValue().isValid());

    const QVariantMap map = f.definition().m_data;
    // The keys come sorted. field_name is missing because the map gets it only once a name is set.
    EXPECT_EQ(QStringList(map.keys()),
              QStringList({"choices", "data_type", "default_value", "description", "display_name", "is_global", "metadata",
                           "provider", "to_be_deleted"}));
    // The provider is stored as its number; Administrator is 0.
    EXPECT_EQ(map.value("provider").toInt(), 0);
    EXPECT_EQ(map.value("data_type").toString(), "string");
    EXPECT_TRUE(isVariantNull(map.value("default_value")));
    const QVariantMap metadata = map.value("metadata").toMap();
    EXPECT_EQ(QStringList(metadata.keys()), QStringList({"linux", "macos", "windows"}));
    EXPECT_EQ(metadata.value("windows").toMap().value("win_64b"), QVariant(true));
}

TEST(CustomFieldModelTest, SettersSignalOnlyRealChanges)
{
    CustomField f;
    SignalLog log(&f);
    f.setDisplayName("Department");
    f.setDisplayName("Department");
    // Two calls with the same text give one signal: the second finds nothing to change.
    EXPECT_EQ(log.counts(), (QMap<QByteArray, int>{{"displayNameChanged", 1}, {"requiresValidation", 1}}));

    log.reset();
    // A new field already holds true here, yet both calls emit win64bChanged. Setting the script
    // extension emits none of the class's signals, so the new value is read back instead.
    f.setWin64BitScript(true);
    f.setWin64BitScript(true);
    f.setScriptExtension("py", ScriptPlatform::MacOS);
    EXPECT_EQ(log.counts(), (QMap<QByteArray, int>{{"win64bChanged", 2}}));
    EXPECT_EQ(f.scriptExtension(ScriptPlatform::MacOS), "py");

    log.reset();
    // The field had no LDAP attribute name before, but setting a null one still asks for
    // validation.
    f.setLdapAttributeName(QString());
    EXPECT_EQ(log.counts(), (QMap<QByteArray, int>{{"requiresValidation", 1}}));

    log.reset();
    f.setScriptSource("echo 1", ScriptPlatform::Linux);
    // A null source takes the "source" key out of the platform's map instead of storing a null;
    // the "linux" map itself stays.
    f.setScriptSource(QString(), ScriptPlatform::Linux);
    EXPECT_EQ(log.counts(), (QMap<QByteArray, int>{{"scriptSourceChanged", 2}}));
    const QVariantMap metadata = f.definition().m_data.value("metadata").toMap();
    ASSERT_TRUE(metadata.contains("linux"));
    EXPECT_FALSE(metadata.value("linux").toMap().contains("source"));
}

TEST(CustomFieldModelTest, ClientScriptProviderTurnsTheScriptFlagsOnInPlatformOrder)
{
    // Read from a map without metadata, the field has its script flags off, unlike one made by the
    // default constructor.
    const QSharedPointer<CustomField> f = CustomField::fromVariant({{"field_name", "x"}, {"data_type", "string"}});
    ASSERT_FALSE(f.isNull());
    // Were the flag already on, the change signals expected below would not prove that the
    // provider switched it.
    ASSERT_FALSE(f->mustExitZero(ScriptPlatform::MacOS));
    QStringList order;
    // Sender and receiver share a thread, so the lambdas run during the emit and the list shows
    // the true order of emission.
    QObject::connect(f.data(), &CustomField::providerChanged, [&] { order << "provider"; });
    QObject::connect(f.data(), &CustomField::mustExitZeroChanged,
                     [&](bool, ScriptPlatform p) { order << "must " + CustomField::scriptPlatform(p); });
    QObject::connect(f.data(), &CustomField::replaceLineFeedChanged,
                     [&](bool, ScriptPlatform p) { order << "replace " + CustomField::scriptPlatform(p); });
    f->setProvider(CustomField::Provider::ClientScript);
    // The provider signal comes first, then both flags for one platform before the next platform
    // begins.
    EXPECT_EQ(order, QStringList({"provider", "must macos", "replace macos", "must linux", "replace linux",
                                  "must windows", "replace windows"}));
    EXPECT_EQ(f->definition().m_data.value("provider").toInt(), 1);
}

TEST(CustomFieldModelTest, ChangingTheTypeConvertsTheChoices)
{
    CustomField f;
    // Converted to Int, "1" becomes 1, "x" becomes 0 because it is no number, and the null entry
    // is dropped, which leaves two choices.
    f.setChoices({"1", "x", QVariant()});
    QStringList order;
    QObject::connect(&f, &CustomField::dataTypeChanged, [&] { order << "dataType"; });
    QObject::connect(&f, &CustomField::choicesChanged, [&] { order << "choices"; });
    QObject::connect(&f, &CustomField::requiresValidation, [&] { order << "validation"; });
    f.setDataType(CustomFieldDataType(ComponentField::Int));
    EXPECT_EQ(f.choices(), QVariantList({1, 0}));
    // Listeners hear of the new type before the converted choices, and validation is asked for
    // last.
    EXPECT_EQ(order, QStringList({"dataType", "choices", "validation"}));
    // A type that custom fields do not support is refused by an exception, and the check below
    // shows that the field keeps its former type.
    EXPECT_THROW(f.setDataType(CustomFieldDataType(ComponentField::NoType)), std::out_of_range);
    EXPECT_EQ(f.dataType(), CustomFieldDataType(ComponentField::Int));
}

TEST(CustomFieldModelTest, DefaultValueTakesItsCanonicalFormOnlyWhileInUse)
{
    CustomField f;
    f.setDataType(CustomFieldDataType(ComponentField::Bool));
    // Setting a default does not put it in use. The map keeps it in the form it was given until
    // convertDefaultValue() runs.
    f.setDefaultValue(true);
    EXPECT_EQ(f.definition().m_data.value("default_value").toString(), "true");
    f.setUseDefaultValue(true);
    EXPECT_EQ(f.defaultValue(), QVariant(true));
    f.convertDefaultValue();
    // With the default in use, the Bool value true is rewritten to its canonical text "1".
    EXPECT_EQ(f.definition().m_data.value("default_value").toString(), "1");
    f.setUseDefaultValue(false);
    // Taking the default out of use hides it from the accessor at once; the stored value turns to
    // null only with the next conversion.
    EXPECT_FALSE(f.defaultValue().isValid());
    f.convertDefaultValue();
    EXPECT_TRUE(isVariantNull(f.definition().m_data.value("default_value")));
}

TEST(CustomFieldModelTest, PurgeKeepsMetadataOnlyForProvidersThatUseIt)
{
    const QVariantMap script{{"macos", QVariantMap{{"source", "echo hi"}}}};
    struct Case {
        int provider;
        bool kept;
    };
    // Providers 1, 3 and 4 keep their metadata; 0, 2 and the unknown number 9 lose it. There is no
    // purge call here because fromVariant() already does it while reading.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}, Case{4, true}, Case{9, false}}) {
        const QSharedPointer<CustomField> f =
            CustomField::fromVariant({{"field_name", "x"}, {"data_type", "string"}, {"provider", c.provider}, {"metadata", script}});
        ASSERT_FALSE(f.isNull());
        EXPECT_EQ(f->definition().m_data.value("metadata").toMap().isEmpty(), !c.kept) << c.provider;
    }
}

TEST(CustomFieldModelTest, CloneKeepsTheDefinitionButNotTheUsage)
{
    const QSharedPointer<CustomField> f = CustomField::fromVariant(
        {{"field_name", "x"}, {"data_type", "string"}, {"is_global", true}, {"used_in_filesets", true}});
    ASSERT_FALSE(f.isNull());
    // An empty display name is a validation error, so the copy has a non-empty error set to take
    // over.
    f->setDisplayName("");
    f->validate({}, {});
    const QSharedPointer<CustomField> copy = f->clone();
    EXPECT_EQ(copy->toVariant(), f->toVariant());
    EXPECT_EQ(copy->errors(), f->errors());
    // The original name goes with the copy, so a later rename of it can still be told from the
    // name it was read with.
    EXPECT_EQ(copy->originalFieldName, "x");
    EXPECT_FALSE(copy->isUsedInFilesets());
    // Although is_global is true in the copied definition, the copy does not count as having been
    // global from the start.
    EXPECT_FALSE(copy->originallyGlobal);
    EXPECT_TRUE(f->originallyGlobal);
}

TEST(CustomFieldModelTest, OrderingIsByFieldNameCaseSensitive)
{
    const auto named = [](const char* name) {
        return CustomField::fromVariant({{"field_name", name}, {"data_type", "string"}});
    };
    // 'Z' (0x5A) sorts before 'a' (0x61). An order that ignored case would give the opposite
    // answer in both checks.
    EXPECT_TRUE(CustomField::customFieldLessThan(named("Zeta"), named("alpha")));
    EXPECT_FALSE(CustomField::customFieldLessThan(named("alpha"), named("Zeta")));
}

TEST(CustomFieldModelTest, SampleValueIsTheFirstChoiceOfARestrictedField)
{
    const QSharedPointer<CustomField> restricted =
        CustomField::fromVariant({{"field_name", "x"}, {"data_type", "int"}, {"choices", QVariantList{"5", "6"}}});
    ASSERT_FALSE(restricted.isNull());
    // The choice was given as the text "5"; the sample is the converted number, as reading turns
    // the choices into the field's type.
    EXPECT_EQ(restricted->sampleValue(), QVariant(5));
    const QSharedPointer<CustomField> free = CustomField::fromVariant({{"field_name", "x"}, {"data_type", "int"}});
    EXPECT_EQ(free->sampleValue(), QVariant(123));
    // Restricted without choices (a validation error): the type's sample stands in.
    free->setPossibleValuesRestricted(true);
    EXPECT_EQ(free->sampleValue(), QVariant(123));
}
