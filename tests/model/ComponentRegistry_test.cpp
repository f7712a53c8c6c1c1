// The component registry loaded from a schema document: components and fields, the base
// chain, relations and their hidden targets, choices, value normalisation, blank tests, column
// headers, and replacing the registry while other threads read it.

#include "model/ComponentClass.h"
#include "model/HXIClient.h"
#include "model/HXIMacOSClient.h"
#include "model/HXIUnmanagedDevice.h"

#include "core/foundation/KDByteSize.h"
#include "core/foundation/KDHertz.h"
#include "core/foundation/TimespanField.h"

#include "support/TestRoot.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QLocale>
#include <QTranslator>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

QVariantMap schemaFixture()
{
    QFile file(hxtest::testDataPath(QStringLiteral("model/testdata/component_schema.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).toVariant().toMap();
}

QStringList columnsOf(const QList<ComponentField>& fields)
{
    QStringList columns;
    for (const ComponentField& field : fields)
        columns.append(field.column);
    return columns;
}

QStringList namesOf(const QList<ComponentClass>& components)
{
    QStringList names;
    for (const ComponentClass& component : components)
        names.append(component.name);
    names.sort();
    return names;
}

class ComponentRegistry : public testing::Test {
protected:
    void SetUp() override
    {
        ComponentClass::setAllFromVariant(schemaFixture());
        ASSERT_TRUE(ComponentClass::hasComponent(QStringLiteral("Client")));
    }
    void TearDown() override { ComponentClass::setAllFromVariant(QVariantMap()); }

    static ComponentField clientField(const char* column)
    {
        return ComponentClass::componentForName(QStringLiteral("Client")).field(QString::fromLatin1(column));
    }
};

// Marks every text it is asked for with its context, so a test sees which context was used.
class ContextMarkingTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* = nullptr, int = -1) const override
    {
        return QStringLiteral("%1:%2").arg(QString::fromUtf8(context), QString::fromUtf8(sourceText));
    }
};

} // namespace

TEST(ComponentRegistryEmpty, LookupsGiveEmptyResults)
{
    EXPECT_TRUE(ComponentClass::allComponentsIsEmpty());
    EXPECT_FALSE(ComponentClass::hasComponent(QStringLiteral("Client")));
    const ComponentClass client = ComponentClass::componentForName(QStringLiteral("Client"));
    EXPECT_TRUE(client.name.isEmpty());
    EXPECT_TRUE(client.ownFields.isEmpty());
    const ComponentField none = client.field(QStringLiteral("device_id"));
    EXPECT_EQ(none.type, ComponentField::NoType);
    EXPECT_EQ(none.multiple, 0);
    EXPECT_EQ(none.direction, 0);
    EXPECT_TRUE(none.column.isNull());
    EXPECT_EQ(HXIClient::device_idField().type, ComponentField::NoType);
    EXPECT_TRUE(ComponentClass::clientComponents().isEmpty());
}

TEST_F(ComponentRegistry, ComponentsCarryTheirDocumentValues)
{
    const ComponentClass client = ComponentClass::componentForName(QStringLiteral("Client"));
    EXPECT_EQ(client.name, QStringLiteral("Client"));
    EXPECT_EQ(client.displayName, QStringLiteral("Computer"));
    EXPECT_EQ(client.description, QStringLiteral("A managed device"));
    EXPECT_EQ(client.hiddenFields, (QStringList{QStringLiteral("dravik_source"), QStringLiteral("serial_number")}));
    EXPECT_TRUE(client.baseComponent.isEmpty());
    EXPECT_TRUE(client.isClientComponent);
    EXPECT_FALSE(client.isPrivate);
    EXPECT_FALSE(client.isSubCategory);
    EXPECT_EQ(client.uniqueTogether, QStringList{QStringLiteral("device_id")});
    EXPECT_EQ(client.permissions, (QStringList{QStringLiteral("view_client"), QStringLiteral("change_client")}));
    EXPECT_EQ(client.appLabel, QStringLiteral("inventory"));
    EXPECT_EQ(client.ownFields.size(), 18);
    EXPECT_TRUE(ComponentClass::componentForName(QStringLiteral("Font")).description.isNull()) << "absent: a null text";

    const ComponentField deviceId = client.field(QStringLiteral("device_id"));
    EXPECT_EQ(deviceId.componentName, QStringLiteral("Client"));
    EXPECT_EQ(deviceId.displayName, QStringLiteral("Device ID"));
    EXPECT_EQ(deviceId.description, QStringLiteral("Fingerprint"));
    EXPECT_EQ(deviceId.type, ComponentField::String);
    EXPECT_TRUE(deviceId.defaultInQuery);
    EXPECT_TRUE(deviceId.nullable);
    EXPECT_EQ(deviceId.searchViewName, QStringLiteral("client_search"));
    EXPECT_EQ(deviceId.searchKey, QStringLiteral("device_id"));
    EXPECT_EQ(deviceId.searchDisplayName, QStringLiteral("Device"));
    EXPECT_EQ(deviceId.multiple, 0);

    const ComponentField ram = client.field(QStringLiteral("ram_size"));
    EXPECT_EQ(ram.type, ComponentField::ByteSize);
    EXPECT_EQ(ram.units.size(), 4);
    EXPECT_EQ(ram.defaultUnit, QStringLiteral("GB"));
    EXPECT_TRUE(client.field(QStringLiteral("Device_ID")).column.isEmpty()) << "columns compare case-sensitively";
}

TEST_F(ComponentRegistry, FieldsAreFoundUpTheBaseChain)
{
    const ComponentClass mac = ComponentClass::componentForName(QStringLiteral("MacOSClient"));
    EXPECT_EQ(mac.field(QStringLiteral("su_via_mdm")).componentName, QStringLiteral("MacOSClient"));
    EXPECT_EQ(mac.field(QStringLiteral("rom_bios_version")).componentName, QStringLiteral("DesktopClient"));
    EXPECT_EQ(mac.field(QStringLiteral("device_id")).componentName, QStringLiteral("Client"));
    EXPECT_EQ(mac.field(QStringLiteral("serial_number")).displayName, QStringLiteral("Desktop serial"))
        << "the nearest declaration wins";
    EXPECT_TRUE(mac.hasField(QStringLiteral("uptime")));
    EXPECT_FALSE(mac.hasField(QStringLiteral("asset_tag")));

    const QStringList columns = columnsOf(mac.fields());
    ASSERT_EQ(columns.size(), 1 + 2 + 18);
    EXPECT_EQ(columns.mid(0, 3), (QStringList{QStringLiteral("su_via_mdm"), QStringLiteral("rom_bios_version"),
                                              QStringLiteral("serial_number")}));
    EXPECT_EQ(columns.at(3), QStringLiteral("device_id"));
    EXPECT_EQ(columnsOf(mac.defaultFields()), (QStringList{QStringLiteral("device_id"), QStringLiteral("serial_number")}));
    const QStringList noJoin = columnsOf(mac.noJoinFields());
    EXPECT_FALSE(noJoin.contains(QStringLiteral("applications")));
    EXPECT_FALSE(noJoin.contains(QStringLiteral("no_type")));
    EXPECT_TRUE(noJoin.contains(QStringLiteral("tags")));

    const ComponentClass orphan = ComponentClass::componentForName(QStringLiteral("Orphan"));
    EXPECT_EQ(columnsOf(orphan.fields()), QStringList{QStringLiteral("own")}) << "an unregistered base ends the chain";
    EXPECT_EQ(orphan.field(QStringLiteral("device_id")).type, ComponentField::NoType);

    const ComponentClass loop = ComponentClass::componentForName(QStringLiteral("LoopA"));
    EXPECT_EQ(columnsOf(loop.fields()), (QStringList{QStringLiteral("a"), QStringLiteral("b")})) << "a loop is walked once";
    EXPECT_FALSE(loop.hasField(QStringLiteral("c")));
}

TEST_F(ComponentRegistry, RecordFieldAccessorsLookInTheirOwnClassComponent)
{
    EXPECT_EQ(HXIUnmanagedDevice::component().name, QStringLiteral("UnmanagedDevice"));
    EXPECT_EQ(HXIUnmanagedDevice::asset_tagField().componentName, QStringLiteral("UnmanagedDevice"));
    EXPECT_EQ(HXIUnmanagedDevice::asset_tagField().displayName, QStringLiteral("Asset tag"));
    EXPECT_EQ(HXIUnmanagedDevice::device_idField().componentName, QStringLiteral("Client"));
    EXPECT_EQ(HXIMacOSClient::su_via_mdmField().componentName, QStringLiteral("MacOSClient"));
    EXPECT_EQ(HXIMacOSClient::serial_numberField().displayName, QStringLiteral("Serial number"))
        << "the inherited accessor looks in Client, not in the Mac's chain";
    EXPECT_EQ(HXIClient::stateField().type, ComponentField::Int);
    EXPECT_EQ(HXIClient::last_changedField().type, ComponentField::NoType) << "a key the schema lacks";
}

TEST_F(ComponentRegistry, RelationsAndTypeNames)
{
    const ComponentField apps = clientField("applications");
    EXPECT_EQ(apps.type, ComponentField::Relation);
    EXPECT_EQ(apps.relatedComponent, QStringLiteral("Application"));
    EXPECT_EQ(apps.multiple, 2);
    EXPECT_EQ(apps.direction, 2);
    EXPECT_TRUE(apps.choices.isEmpty()) << "relations read no choices";

    const ComponentField os = clientField("operating_system");
    EXPECT_EQ(os.multiple, 1);
    EXPECT_EQ(os.direction, 1) << "\"Backward\" is not \"backward\"";

    const ComponentField odd = clientField("odd_case");
    EXPECT_EQ(odd.type, ComponentField::Relation);
    EXPECT_EQ(odd.relatedComponent, QStringLiteral("String"));

    const ComponentField untyped = clientField("no_type");
    EXPECT_EQ(untyped.type, ComponentField::Relation);
    EXPECT_TRUE(untyped.relatedComponent.isEmpty());
    EXPECT_EQ(untyped.multiple, 1);

    const QStringList names = {QStringLiteral("string"),   QStringLiteral("int"),      QStringLiteral("float"),
                               QStringLiteral("date"),     QStringLiteral("datetime"), QStringLiteral("bool"),
                               QStringLiteral("ip"),       QStringLiteral("bytesize"), QStringLiteral("frequency"),
                               QStringLiteral("timespan"), QStringLiteral("jsondict"), QStringLiteral("jsonlist")};
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(ComponentField::typeFromString(names.at(i)), ComponentField::Type(i));
        EXPECT_EQ(ComponentField::stringFromType(ComponentField::Type(i)), names.at(i));
        EXPECT_EQ(componentFieldTypeAsString.at(std::size_t(i)), names.at(i));
    }
    EXPECT_EQ(ComponentField::TypeJsonList, QStringLiteral("jsonlist"));
    EXPECT_EQ(ComponentField::typeFromString(QStringLiteral("String")), ComponentField::Relation);
    EXPECT_EQ(ComponentField::typeFromString(QString()), ComponentField::Relation);
    EXPECT_EQ(ComponentField::stringFromType(ComponentField::Relation), QString());
    EXPECT_THROW(ComponentField::stringFromType(ComponentField::NoType), std::out_of_range);
    EXPECT_THROW(ComponentField::stringFromType(ComponentField::Type(-1)), std::out_of_range);
    EXPECT_EQ(ComponentClass::AllKeyWord, QStringLiteral("*"));
    EXPECT_EQ(inventoryClassName(QStringLiteral("Client")), QStringLiteral("HXIClient"));
}

TEST_F(ComponentRegistry, Choices)
{
    const ComponentField bools = clientField("unenrolled");
    ASSERT_EQ(bools.choices.size(), 2) << "fixed choices, whatever the document holds";
    EXPECT_EQ(bools.choices.at(0).first, QVariant(true));
    EXPECT_EQ(bools.choices.at(0).second, QStringLiteral("true"));
    EXPECT_EQ(bools.choices.at(1).first, QVariant(false));
    EXPECT_EQ(bools.choices.at(1).second, QStringLiteral("false"));

    const ComponentField state = clientField("state");
    ASSERT_EQ(state.choices.size(), 5) << "an empty entry is skipped";
    EXPECT_EQ(state.choices.at(2).first, QVariant(qint64(3)));
    EXPECT_EQ(state.choices.at(2).first.typeId(), QMetaType::LongLong);
    EXPECT_EQ(state.choices.at(2).second, QStringLiteral("High"));
    EXPECT_EQ(state.choices.at(3).first, QVariant(qint64(0))) << "a value that is no number reads 0";
    EXPECT_EQ(state.choices.at(4).second, QStringLiteral("9")) << "a lone text is its own label";

    EXPECT_EQ(clientField("battery_level").choices.at(0).first, QVariant(0.5));
    EXPECT_EQ(clientField("enroll_date").choices.at(0).first, QVariant(QDate(2024, 5, 1)));

    const ComponentField checkIn = clientField("last_check_in");
    ASSERT_EQ(checkIn.choices.size(), 1);
    const QDateTime when(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    EXPECT_EQ(checkIn.choices.at(0).first.toDateTime(), when);
    EXPECT_EQ(checkIn.choices.at(0).second, QLocale::system().toString(when.toLocalTime(), QLocale::ShortFormat));
}

TEST(ComponentRegistryTexts, TranslatedInTheRecordClassContext)
{
    ContextMarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    const QVariantMap document{
        {QStringLiteral("Client"),
         QVariantMap{{QStringLiteral("display_name"), QStringLiteral("Computer")},
                     {QStringLiteral("fields"),
                      QVariantList{QVariantMap{{QStringLiteral("column"), QStringLiteral("kind")},
                                               {QStringLiteral("display_name"), QStringLiteral("Kind")},
                                               {QStringLiteral("type"), QStringLiteral("string")},
                                               {QStringLiteral("choices"),
                                                // One choice: a list in a list (clang reads a lone braced list as a copy).
                                                QVariantList{QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("Alpha")})}}},
                                   QVariantMap{{QStringLiteral("column"), QStringLiteral("flag")},
                                               {QStringLiteral("type"), QStringLiteral("bool")}}}}}}};
    const ComponentClass client = ComponentClass::fromVariant(QStringLiteral("Client"), document.value(QStringLiteral("Client")).toMap());
    QCoreApplication::removeTranslator(&translator);

    EXPECT_EQ(client.displayName, QStringLiteral("HXIClient:Computer"));
    ASSERT_EQ(client.ownFields.size(), 2);
    EXPECT_EQ(client.ownFields.at(0).displayName, QStringLiteral("HXIClient:Kind"));
    EXPECT_EQ(client.ownFields.at(0).choices.at(0).second, QStringLiteral("HXIFieldChoice:Alpha"));
    EXPECT_EQ(client.ownFields.at(1).choices.at(0).second, QStringLiteral("HXIFieldChoice:true"));
    EXPECT_TRUE(client.description.isNull()) << "an absent text is not sent for translation";
}

TEST_F(ComponentRegistry, TextsAsValuesOfAType)
{
    struct Case {
        ComponentField::Type type;
        QString text;
        QVariant expected;
    };
    const std::vector<Case> cases = {
        {ComponentField::Int, QStringLiteral("42"), QVariant(qint64(42))},
        {ComponentField::Int, QStringLiteral("4x"), QVariant(qint64(0))},
        {ComponentField::ByteSize, QStringLiteral("1099511627776"), QVariant(qint64(1099511627776))},
        {ComponentField::Frequency, QStringLiteral("2400000000"), QVariant(qint64(2400000000))},
        {ComponentField::Timespan, QStringLiteral("-5"), QVariant(qint64(-5))},
        {ComponentField::Float, QStringLiteral("2.25"), QVariant(2.25)},
        {ComponentField::Float, QStringLiteral("much"), QVariant(0.0)},
        {ComponentField::Date, QStringLiteral("Wed May 1 2024"), QVariant(QDate(2024, 5, 1))},
        {ComponentField::Date, QStringLiteral("2024-05-01"), QVariant(QDate())},
        {ComponentField::DateTime, QStringLiteral(" 2024-05-01T10:00:00Z"), QVariant(QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC))},
        {ComponentField::Bool, QStringLiteral("1"), QVariant(1)},
        {ComponentField::Bool, QStringLiteral("99999999999"), QVariant(0)},
        {ComponentField::String, QStringLiteral("007"), QVariant(QStringLiteral("007"))},
        {ComponentField::IP, QStringLiteral("10.0.0.1"), QVariant(QStringLiteral("10.0.0.1"))},
        {ComponentField::Relation, QStringLiteral("x"), QVariant(QStringLiteral("x"))},
    };
    for (const Case& c : cases) {
        const QVariant value = ComponentField::typeStringValue(c.type, c.text);
        EXPECT_EQ(value, c.expected) << int(c.type) << " " << c.text.toStdString();
        EXPECT_EQ(value.typeId(), c.expected.typeId()) << int(c.type) << " " << c.text.toStdString();
    }
}

TEST_F(ComponentRegistry, ValuesInTheirDisplayForm)
{
    QVariant value = 2.5;
    ComponentField::normalizeValue(value, ComponentField::Float);
    EXPECT_EQ(value, QVariant(QStringLiteral("2.5000")));

    value = 3;
    clientField("state").normalizeValue(value);
    EXPECT_EQ(value, QVariant(QStringLiteral("High"))) << "mapped to the choice's label";
    value = QStringLiteral("7");
    clientField("state").normalizeValue(value);
    EXPECT_EQ(value, QVariant(qint64(7))) << "no choice: the number";
    value = QVariant();
    clientField("state").normalizeValue(value);
    EXPECT_FALSE(value.isValid()) << "a null value stays";
    value = QString();
    clientField("state").normalizeValue(value);
    EXPECT_EQ(value.typeId(), QMetaType::QString);

    value = true;
    clientField("unenrolled").normalizeValue(value);
    EXPECT_EQ(value, QVariant(QStringLiteral("true")));

    value = QDate(2024, 5, 1);
    clientField("enroll_date").normalizeValue(value);
    EXPECT_EQ(value, QVariant(QDate(2024, 5, 1))) << "dates are not mapped to labels";

    value = QStringLiteral("2024-05-01T10:00:00Z");
    ComponentField::normalizeValue(value, ComponentField::DateTime);
    EXPECT_EQ(value.toDateTime().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(value.toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));

    value = qint64(2048);
    ComponentField::normalizeValue(value, ComponentField::ByteSize);
    ASSERT_EQ(value.metaType(), QMetaType::fromType<KDByteSize>());
    EXPECT_EQ(value.value<KDByteSize>().size(), 2048u);
    value = 1000;
    ComponentField::normalizeValue(value, ComponentField::Frequency);
    EXPECT_EQ(value.metaType(), QMetaType::fromType<KDHertz>());
    value = 90;
    ComponentField::normalizeValue(value, ComponentField::Timespan);
    ASSERT_EQ(value.metaType(), QMetaType::fromType<TimespanField>());
    EXPECT_EQ(value.value<TimespanField>().seconds(), 90u);

    value = QVariantMap{{QStringLiteral("a"), 1}};
    ComponentField::normalizeValue(value, ComponentField::JsonDict);
    EXPECT_EQ(value.typeId(), QMetaType::QByteArray);
    EXPECT_EQ(value.toByteArray(), QByteArray("{\n    \"a\": 1\n}\n"));

    value = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    ComponentField::normalizeValue(value, ComponentField::JsonList);
    EXPECT_EQ(value, QVariant(QStringLiteral("a,b")));

    value = QStringLiteral("10.0.0.1");
    ComponentField::normalizeValue(value, ComponentField::IP);
    EXPECT_EQ(value, QVariant(QStringLiteral("10.0.0.1")));
}

TEST_F(ComponentRegistry, BlankValues)
{
    const ComponentField text = clientField("device_id");
    const ComponentField ip = clientField("current_ip_address");
    const ComponentField number = clientField("state");
    const QString in = QStringLiteral("in");
    const QString is = QStringLiteral("is");
    struct Case {
        const char* name;
        const ComponentField& field;
        QVariant value;
        QString op;
        bool blank;
    };
    const std::vector<Case> cases = {
        {"empty list with in", number, QVariantList(), in, true},
        {"text list with an empty text", text, QVariantList{QStringLiteral("a"), QStringLiteral("")}, in, true},
        {"text list of texts", text, QVariantList{QStringLiteral("a"), QStringLiteral("b")}, in, false},
        {"number list holding 0", number, QVariantList{0}, in, false},
        {"number list holding null", number, QVariantList{1, QVariant()}, in, true},
        {"ip list with a null text", ip, QVariantList{QString()}, in, true},
        {"empty text", text, QStringLiteral(""), is, true},
        {"null text", text, QString(), is, true},
        {"text", text, QStringLiteral("x"), is, false},
        {"number 0", number, 0, is, false},
        {"null number", number, QVariant(), is, true},
        {"empty text for a number is not null", number, QStringLiteral(""), is, false},
        {"null text for a number", number, QString(), is, true},
        {"invalid date for a number field", number, QDate(), is, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.field.isValueBlank(c.value, c.op), c.blank) << c.name;
}

TEST_F(ComponentRegistry, HeaderLabels)
{
    const ComponentField serial = clientField("serial_number");
    const HeaderLabel header = serial.headerLabel(QString());
    EXPECT_EQ(header.key, QStringLiteral("Client.serial_number"));
    EXPECT_EQ(header.label, QStringLiteral("Serial number"));
    EXPECT_TRUE(header.extra.isNull());
    EXPECT_EQ(serial.headerLabel(QStringLiteral("")).key, QStringLiteral(".serial_number")) << "only a null prefix is replaced";
    EXPECT_EQ(serial.headerLabel(QStringLiteral("MacOSClient")).key, QStringLiteral("MacOSClient.serial_number"));

    const HeaderLabel spaced{QStringLiteral("serial  number of  it"), QStringLiteral("k"), QStringLiteral("e")};
    const HeaderLabel capital = spaced.capitalized();
    EXPECT_EQ(capital.label, QStringLiteral("Serial  Number Of  It"));
    EXPECT_EQ(capital.key, QStringLiteral("k"));
    EXPECT_EQ(capital.extra, QStringLiteral("e"));
}

TEST_F(ComponentRegistry, ChildrenAndComponentLists)
{
    const ComponentClass client = ComponentClass::componentForName(QStringLiteral("Client"));
    EXPECT_EQ(namesOf(client.children), QStringList{QStringLiteral("Application")})
        << "DravikSource is the target of a hidden relation";
    EXPECT_EQ(namesOf(ComponentClass::componentForName(QStringLiteral("DesktopClient")).children),
              (QStringList{QStringLiteral("Application"), QStringLiteral("DravikSource"), QStringLiteral("OperatingSystem")}))
        << "children of the base chain count; only the component's own hidden fields hide";
    EXPECT_EQ(namesOf(ComponentClass::componentForName(QStringLiteral("MacOSClient")).children),
              (QStringList{QStringLiteral("Application"), QStringLiteral("Font"), QStringLiteral("OperatingSystem")}))
        << "an inherited relation hidden by the component itself";
    EXPECT_EQ(namesOf(ComponentClass::componentForName(QStringLiteral("AuditLog")).children),
              QStringList{QStringLiteral("AuditLog")}) << "its own parent";

    EXPECT_TRUE(ComponentClass::allComponents(true).contains(QStringLiteral("AuditLog")));
    EXPECT_FALSE(ComponentClass::allComponents(false).contains(QStringLiteral("AuditLog")));
    EXPECT_EQ(ComponentClass::allComponents(false).size(), ComponentClass::allComponents(true).size() - 1);
    EXPECT_EQ(namesOf(ComponentClass::clientComponents()),
              (QStringList{QStringLiteral("Client"), QStringLiteral("DesktopClient"), QStringLiteral("MacOSClient")}));
    QStringList clientNames = ComponentClass::clientComponentNames();
    EXPECT_EQ(clientNames.size(), 3);
    EXPECT_EQ(namesOf(ComponentClass::subCategoryComponents()),
              (QStringList{QStringLiteral("Application"), QStringLiteral("Font")}));
}

TEST_F(ComponentRegistry, ReloadReplacesTheWholeRegistryAndLeavesCopiesAlone)
{
    const ComponentClass before = ComponentClass::componentForName(QStringLiteral("Client"));
    ComponentClass::setAllFromVariant(
        {{QStringLiteral("Client"), QVariantMap{{QStringLiteral("display_name"), QStringLiteral("Device")}}}});
    EXPECT_FALSE(ComponentClass::hasComponent(QStringLiteral("MacOSClient")));
    EXPECT_EQ(ComponentClass::componentForName(QStringLiteral("Client")).displayName, QStringLiteral("Device"));
    EXPECT_EQ(before.displayName, QStringLiteral("Computer"));
    EXPECT_EQ(before.ownFields.size(), 18);
    EXPECT_EQ(HXIClient::device_idField().type, ComponentField::NoType);
}

// Readers on several threads while the registry is replaced over and over. Every component a
// reader gets must be one whole version: its texts and fields from the same document.
TEST(ComponentRegistryConcurrency, ReplacedWhileReadersRun)
{
    auto documentFor = [](const QString& version) {
        QVariantMap document = schemaFixture();
        for (auto it = document.begin(); it != document.end(); ++it) {
            QVariantMap component = it.value().toMap();
            component[QStringLiteral("display_name")] = version;
            QVariantList fields = component.value(QStringLiteral("fields")).toList();
            for (QVariant& field : fields) {
                QVariantMap map = field.toMap();
                map[QStringLiteral("description")] = version;
                field = map;
            }
            component[QStringLiteral("fields")] = fields;
            it.value() = component;
        }
        return document;
    };
    const QVariantMap first = documentFor(QStringLiteral("first"));
    const QVariantMap second = documentFor(QStringLiteral("second"));
    ComponentClass::setAllFromVariant(first);

    std::atomic<bool> done{false};
    std::atomic<int> inconsistent{0};
    std::atomic<long> reads{0};
    auto reader = [&] {
        while (!done.load()) {
            const ComponentClass mac = ComponentClass::componentForName(QStringLiteral("MacOSClient"));
            for (const ComponentField& field : mac.ownFields) {
                if (field.description != mac.displayName)
                    ++inconsistent;
            }
            for (const ComponentClass& child : mac.children) {
                if (child.displayName != mac.displayName)
                    ++inconsistent;
            }
            const ComponentField deviceId = mac.field(QStringLiteral("device_id"));
            if (deviceId.column != QStringLiteral("device_id"))
                ++inconsistent;
            if (HXIUnmanagedDevice::asset_tagField().column != QStringLiteral("asset_tag"))
                ++inconsistent;
            (void)ComponentClass::allComponents(true);
            (void)ComponentClass::clientComponentNames();
            (void)mac.fields();
            ++reads;
        }
    };
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back(reader);
    // At least 150 replacements, and on until the readers have really been reading. The mutex
    // is not fair: a writer that takes it again at once can starve the readers on a busy
    // machine, so each replacement waits (briefly, bounded) for a read to come between, and the
    // whole run is bounded too.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int round = 0; (round < 150 || reads.load() < 200) && std::chrono::steady_clock::now() < deadline; ++round) {
        const long before = reads.load();
        ComponentClass::setAllFromVariant(round % 2 ? first : second);
        const auto turn = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        while (reads.load() == before && std::chrono::steady_clock::now() < turn)
            std::this_thread::yield();
    }
    done = true;
    for (std::thread& thread : readers)
        thread.join();
    EXPECT_EQ(inconsistent.load(), 0);
    EXPECT_GT(reads.load(), 0);
    ComponentClass::setAllFromVariant(QVariantMap());
}
