// The schema field accessors of the records: each looks its key up in the
// component of the class that declares it (an inherited accessor in its base's component, not in
// the subclass's), then along that component's base chain; before the schema is loaded, and for
// a key the schema lacks, every accessor gives the empty field.

#include "model/ComponentClass.h"
#include "model/HXIAndroidClient.h"
#include "model/HXIAppleAccountExchange.h"
#include "model/HXIAppleAccountLDAP.h"
#include "model/HXIBackgroundTask.h"
#include "model/HXIChromebookClient.h"
#include "model/HXIDEPAccount.h"
#include "model/HXIDEPProfile.h"
#include "model/HXIDravik.h"
#include "model/HXIIOSClient.h"
#include "model/HXIIOSSecurity.h"
#include "model/HXIIOSUser.h"
#include "model/HXIMDMUser.h"
#include "model/HXIOrganization.h"
#include "model/HXIUser.h"

#include "support/TestRoot.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>

#include <string>
#include <vector>

namespace {

struct FieldCase {
    const char* name;
    ComponentField (*lookup)();
    const char* component; // where the field is found; null: the empty field
    const char* displayName;
    ComponentField::Type type;
};

void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<FieldCase> fieldCases()
{
    return {
        {"IOSClient_own_key", &HXIIOSClient::productField, "IOSClient", "Product", ComponentField::String},
        {"IOSClient_own_key_of_another_type", &HXIIOSClient::quota_sizeField, "IOSClient", "Quota size",
         ComponentField::ByteSize},
        {"IOSClient_own_key_found_along_the_base_chain", &HXIIOSClient::modelField, "Client", "Client model",
         ComponentField::String},
        {"IOSClient_inherited_key_looks_in_Client", &HXIIOSClient::device_idField, "Client", "Device ID",
         ComponentField::String},
        {"IOSClient_key_the_schema_lacks", &HXIIOSClient::meidField, nullptr, nullptr, ComponentField::NoType},
        {"IOSSecurity", &HXIIOSSecurity::fde_supportField, "IOSSecurity", "FileVault support", ComponentField::Int},
        {"IOSUser", &HXIIOSUser::user_nameField, "IOSUser", "User", ComponentField::String},
        {"Exchange_own_hostname", &HXIAppleAccountExchange::hostnameField, "AppleAccountExchange", "Exchange host",
         ComponentField::String},
        {"Exchange_inherited_key_looks_in_AppleAccount", &HXIAppleAccountExchange::identifierField, "AppleAccount",
         "Identifier", ComponentField::String},
        {"LDAP_own_hostname_found_in_the_base_component", &HXIAppleAccountLDAP::hostnameField, "AppleAccount",
         "Host of any account", ComponentField::String},
        {"AndroidClient_own_key", &HXIAndroidClient::device_stateField, "AndroidClient", "Android state",
         ComponentField::Int},
        {"AndroidClient_inherited_key", &HXIAndroidClient::device_idField, "Client", "Device ID", ComponentField::String},
        {"ChromebookClient_camel_case_key", &HXIChromebookClient::orgUnitPathField, "ChromebookClient",
         "Organisational unit", ComponentField::String},
        {"DEPProfile_anchor_certs", &HXIDEPProfile::anchor_certsField, "DEPProfile", "Anchor certificates",
         ComponentField::JsonList},
        {"DEPProfile_skip_setup_items", &HXIDEPProfile::skip_setup_itemsField, "DEPProfile", "Skipped setup items",
         ComponentField::JsonList},
        {"DEPProfile_supervising_host_certs_not_in_the_schema", &HXIDEPProfile::supervising_host_certsField, nullptr,
         nullptr, ComponentField::NoType},
        {"DEPAccount_key_with_a_leading_underscore", &HXIDEPAccount::_tokenField, "DEPAccount", "Token",
         ComponentField::JsonDict},
        {"MDMUser_mixed_case_key", &HXIMDMUser::userIDField, "MDMUser", "User ID", ComponentField::String},
        {"BackgroundTask", &HXIBackgroundTask::launchd_labelField, "BackgroundTask", "Label", ComponentField::String},
        {"Dravik_own_key", &HXIDravik::portField, "Dravik", "Relay port", ComponentField::Int},
        {"Dravik_inherited_key_looks_in_Client", &HXIDravik::device_idField, "Client", "Device ID",
         ComponentField::String},
        {"User", &HXIUser::usernameField, "User", "Login", ComponentField::String},
        {"Organization_list_of_administrators", &HXIOrganization::halvex_adminsField, "Organization", "Administrators",
         ComponentField::Relation},
    };
}

QVariantMap schema()
{
    QFile file(hxtest::testDataPath(QStringLiteral("model/testdata/record_schema.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).toVariant().toMap();
}

class RecordSchemaFields : public testing::TestWithParam<FieldCase> {
protected:
    void TearDown() override { ComponentClass::setAllFromVariant(QVariantMap()); }
};

} // namespace

TEST_P(RecordSchemaFields, FoundInTheComponentOfTheDeclaringClass)
{
    const QVariantMap loaded = schema();
    ASSERT_FALSE(loaded.isEmpty());
    ComponentClass::setAllFromVariant(loaded);
    const FieldCase& c = GetParam();
    const ComponentField field = c.lookup();
    EXPECT_EQ(field.type, c.type);
    if (c.component) {
        EXPECT_EQ(field.componentName, QString::fromLatin1(c.component));
        EXPECT_EQ(field.displayName, QString::fromLatin1(c.displayName));
    } else {
        EXPECT_TRUE(field.column.isEmpty());
    }
}

TEST_P(RecordSchemaFields, EmptyBeforeTheSchemaIsLoaded)
{
    ComponentClass::setAllFromVariant(QVariantMap());
    const ComponentField field = GetParam().lookup();
    EXPECT_EQ(field.type, ComponentField::NoType);
    EXPECT_TRUE(field.column.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Records, RecordSchemaFields, testing::ValuesIn(fieldCases()),
                         [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST(RecordComponents, EachClassNamesItsOwnComponent)
{
    const QVariantMap loaded = schema();
    ComponentClass::setAllFromVariant(loaded);
    EXPECT_EQ(HXIIOSClient::component().name, QStringLiteral("IOSClient"));
    EXPECT_EQ(HXIIOSClient::component().baseComponent, QStringLiteral("Client"));
    EXPECT_EQ(HXIClient::component().name, QStringLiteral("Client")) << "hidden, not overridden";
    EXPECT_EQ(HXIAppleAccountExchange::component().name, QStringLiteral("AppleAccountExchange"));
    EXPECT_EQ(HXIAppleAccount::component().name, QStringLiteral("AppleAccount"));
    EXPECT_EQ(HXIAndroidClient::componentName(), QStringLiteral("AndroidClient"));
    EXPECT_TRUE(HXIAppleAccountExchange::component().hasField(QStringLiteral("identifier"))) << "along the chain";
    ComponentClass::setAllFromVariant(QVariantMap());
}
