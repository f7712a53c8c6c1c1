// Smart-group data types, the field registry and what each field kind contributes.
#include "admin/smartgroup/ExpressionDataType.h"
#include "admin/smartgroup/ExpressionEvaluationData.h"
#include "admin/smartgroup/ExpressionFieldRegistry.h"
#include "admin/smartgroup/ExpressionFields.h"
#include "core/foundation/PlatformTools.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

// The registry hands out a plain pointer that the caller has to free, so it is wrapped at once.
// For an unregistered type the result is empty, which is why callers that loop over types assert
// it first.
std::unique_ptr<ExpressionField> make(ExpressionField::Type type)
{
    return std::unique_ptr<ExpressionField>(ExpressionFieldRegistry::createField(type));
}

// Platform rule values expand to decimal texts, so the code lists from PlatformTools are brought
// into the same form before comparing: a code of 87 becomes "87".
QStringList decimal(const QList<quint8>& codes)
{
    QStringList texts;
    for (quint8 c : codes)
        texts.append(QString::number(c));
    return texts;
}

} // namespace

TEST(SmartGroupDataTypes, NamesAndNumbers)
{
    // The number is the enum value, the name is the text looked up by fromName, and the display
    // text is what a person reads.
    struct Row {
        int number;
        const char* name;
        const char* display;
    };
    const Row rows[] = {{0, "string", "Text Literal"},
                        {1, "ip", "IP Address"},
                        {2, "ldap_group_specifier_recursive", "LDAP Spec"},
                        {3, "ldap_group_specifier_non_recursive", "LDAP Spec NonRec"},
                        {4, "options", "Text Replacement ID"},
                        {5, "query", "Query"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row goes both ways, from number to texts and from name back to number, so the two
        // directions cannot drift apart unnoticed.
        const ExpressionDataType byNumber(static_cast<ExpressionDataType::Type>(row.number));
        EXPECT_EQ(byNumber.name(), QString(row.name));
        EXPECT_EQ(byNumber.displayName(), QString(row.display));
        bool ok = false;
        const ExpressionDataType byName = ExpressionDataType::fromName(row.name, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(int(byName.type()), row.number);
    }

    // Starting from true shows that a failed lookup really writes false.
    bool ok = true;
    // Names are matched with their case, so "IP" is not "ip". An unknown name falls back to the
    // string type, and only the flag tells that apart from a real "string".
    EXPECT_EQ(ExpressionDataType::fromName("IP", &ok).name(), "string");
    EXPECT_FALSE(ok);
    EXPECT_EQ(ExpressionDataType::fromName("", &ok).displayName(), "Text Literal");
    EXPECT_FALSE(ok);
    // The flag is optional, and a null pointer is accepted for it.
    EXPECT_EQ(ExpressionDataType::fromName("query", nullptr).type(), ExpressionDataType::Query);

    // The number 6 is one past the last type. The object then reports String as its type but has
    // no texts, and since equality looks at the type it still equals a real String.
    const ExpressionDataType unknown(static_cast<ExpressionDataType::Type>(6));
    EXPECT_EQ(unknown.type(), ExpressionDataType::String);
    EXPECT_TRUE(unknown.name().isEmpty());
    EXPECT_TRUE(unknown.displayName().isEmpty());
    EXPECT_TRUE(unknown == ExpressionDataType(ExpressionDataType::String));
    EXPECT_TRUE(unknown == ExpressionDataType::String);
    // Recursive and non-recursive are two separate types, so the comparison keeps them apart.
    EXPECT_FALSE(ExpressionDataType(ExpressionDataType::LdapGroupSpecifierNonRecursive)
                 == ExpressionDataType(ExpressionDataType::LdapGroupSpecifierRecursive));
    EXPECT_TRUE(ExpressionDataType(ExpressionDataType::LdapGroupSpecifierNonRecursive)
                == ExpressionDataType::LdapGroupSpecifierNonRecursive);
}

TEST(SmartGroupFieldRegistry, EveryFieldIsRegisteredWithItsTexts)
{
    // The operators are listed in the order the field offers them. That order counts, because a
    // rule whose field changes takes the first one.
    struct Row {
        int number;
        const char* name;
        const char* display;
        bool hidden;
        int dataType;
        QList<int> operators;
    };
    const Row rows[] = {{0, "client_name", "Client Name", false, 0, {1, 2, 3, 4, 5, 6}},
                        {1, "client_comment", "Client Comment", false, 0, {1, 2, 3, 4, 5, 6}},
                        {2, "client_platform", "Client OS Platform", false, 4, {1}},
                        {3, "client_ip", "Client IP Address", false, 1, {1, 2, 3, 4}},
                        {4, "client_subnet", "Client IP Subnet", false, 0, {1, 2, 3, 4}},
                        {5, "ldap_user", "LDAP User", false, 2, {0}},
                        {6, "legacy_inventory", "Old Inventory (9.x)", true, 0, {0}},
                        {7, "ldap_computer", "LDAP Computer", false, 2, {0}},
                        {8, "ios_device_type", "iOS Device Type", false, 4, {1}},
                        {9, "inventory", "Report", false, 5, {0}}};
    // Two tables are kept in step here: the registry's map and the set behind s_smartGroupFields.
    // A new field has to show up in both.
    EXPECT_EQ(ExpressionFieldRegistry::fieldMap().size(), 10);
    EXPECT_EQ(s_smartGroupFields().size(), 10u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto type = static_cast<ExpressionField::Type>(row.number);
        EXPECT_EQ(ExpressionFieldRegistry::name(type), QString(row.name));
        EXPECT_EQ(ExpressionFieldRegistry::displayName(type), QString(row.display));
        EXPECT_EQ(ExpressionFieldRegistry::fieldMap().value(type).hidden, row.hidden);
        EXPECT_TRUE(ExpressionFieldRegistry::isKnownFieldType(quint16(row.number)));
        bool ok = false;
        // The lookup by name has to lead back to the same number, and the flag is needed to trust
        // a 0, which is also the number of client_name.
        EXPECT_EQ(int(ExpressionFieldRegistry::fieldTypeFromName(row.name, &ok)), row.number);
        EXPECT_TRUE(ok);
        const auto field = make(type);
        ASSERT_TRUE(field);
        // The object made by the registry must agree with the entry it was made from, or a rule
        // would report another field than the one asked for.
        EXPECT_EQ(int(field->type()), row.number);
        EXPECT_EQ(int(field->dataType().type()), row.dataType);
        QList<int> operators;
        // The operators are copied into plain numbers so that one list comparison checks both
        // content and order.
        for (ExpressionOperator::Type op : field->allowedOperators())
            operators.append(int(op));
        EXPECT_EQ(operators, row.operators);
        EXPECT_TRUE(s_smartGroupFields().count(type));
    }
    // This list is the one without hidden fields: ten registered minus the old inventory field
    // leaves nine.
    const auto visible = ExpressionFieldRegistry::fieldsAndDisplayNames();
    EXPECT_EQ(visible.size(), 9);
    EXPECT_FALSE(visible.contains(ExpressionField::LegacyInventory));

    bool ok = true;
    // The wrong case gives 0, the same number as client_name, so a caller that ignores the flag
    // would take a failed lookup for that field.
    EXPECT_EQ(int(ExpressionFieldRegistry::fieldTypeFromName("Client_Name", &ok)), 0);
    EXPECT_FALSE(ok);
    // The number 10 is the first one after the last field. Creation gives null, both texts are
    // empty and the number is not known, so no call here falls back to a real field.
    EXPECT_EQ(ExpressionFieldRegistry::createField(static_cast<ExpressionField::Type>(10)), nullptr);
    EXPECT_TRUE(ExpressionFieldRegistry::name(static_cast<ExpressionField::Type>(10)).isEmpty());
    EXPECT_TRUE(ExpressionFieldRegistry::displayName(static_cast<ExpressionField::Type>(10)).isEmpty());
    EXPECT_FALSE(ExpressionFieldRegistry::isKnownFieldType(quint16(10)));
}

TEST(SmartGroupFields, AcceptedDataTypesAndClearing)
{
    // field, accepted data types 0..5, clears on change, has delegate
    struct Row {
        // The accepted types are indexed by the type number, so the third entry is the recursive
        // LDAP type.
        int field;
        std::array<bool, 6> accepts;
        bool clears;
        bool delegates;
    };
    // Most fields take one data type. The subnet takes text or an address, and both LDAP fields
    // take the recursive and the non-recursive form. Those that clear on change are the two option
    // fields and the old inventory field.
    const Row rows[] = {{0, {1, 0, 0, 0, 0, 0}, false, false}, {1, {1, 0, 0, 0, 0, 0}, false, false},
                        {2, {0, 0, 0, 0, 1, 0}, true, true},   {3, {0, 1, 0, 0, 0, 0}, false, false},
                        {4, {1, 1, 0, 0, 0, 0}, false, false}, {5, {0, 0, 1, 1, 0, 0}, false, false},
                        {6, {1, 0, 0, 0, 0, 0}, true, false},  {7, {0, 0, 1, 1, 0, 0}, false, false},
                        {8, {0, 0, 0, 0, 1, 0}, true, true},   {9, {0, 0, 0, 0, 0, 1}, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        const auto field = make(static_cast<ExpressionField::Type>(row.field));
        ASSERT_TRUE(field);
        // All six types are tried for each field, so the refusals are checked as well as the
        // acceptances. The message names the type, since the trace names only the field.
        for (int t = 0; t < 6; ++t)
            EXPECT_EQ(field->isAllowedDataType(ExpressionDataType(static_cast<ExpressionDataType::Type>(t))),
                      row.accepts[t])
                << "data type " << t;
        EXPECT_EQ(field->shouldClearOnChange(), row.clears);
        // The option fields offer Is to the user, but their rule value expands to a list of texts.
        // Their delegate is therefore In, which looks for the client's value in that list. Other
        // fields give null here.
        const auto delegate = field->delegateOperator();
        EXPECT_EQ(bool(delegate), row.delegates);
        if (delegate) {
            EXPECT_EQ(delegate->type(), ExpressionOperator::In);
        }
    }
}

TEST(SmartGroupFields, LdapFieldKeepsItsRecursiveFlagThroughClone)
{
    auto field = make(ExpressionField::LdapUser);
    // A new LDAP field starts out recursive.
    EXPECT_EQ(field->dataType().type(), ExpressionDataType::LdapGroupSpecifierRecursive);
    field->setDataType(ExpressionDataType(ExpressionDataType::LdapGroupSpecifierNonRecursive));
    EXPECT_EQ(field->dataType().type(), ExpressionDataType::LdapGroupSpecifierNonRecursive);
    // The clone is owned by the caller like a newly created field.
    std::unique_ptr<ExpressionField> copy(field->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->type(), ExpressionField::LdapUser);
    // The copy has to carry the changed type. A copy that was merely created afresh would be
    // recursive again and fail here.
    EXPECT_EQ(copy->dataType().type(), ExpressionDataType::LdapGroupSpecifierNonRecursive);
    // A type the field does not accept is ignored. The check expects the non-recursive type, so
    // going back to the default would be noticed too.
    field->setDataType(ExpressionDataType(ExpressionDataType::String));
    EXPECT_EQ(field->dataType().type(), ExpressionDataType::LdapGroupSpecifierNonRecursive);
}

TEST(SmartGroupFields, ClientValues)
{
    PerUserExpressionData user;
    user.clientId = ucgid_t(77);
    user.clientName = QStringLiteral("lab-mac-04");
    user.clientComment = QStringLiteral("second floor");
    // Platform and iOS type each come with a flag that says whether the number is known. A default
    // record, as used further down, gives false for both.
    user.platformKnown = true;
    user.platform = PlatformTools::windows();
    user.ipAddress = QHostAddress(QStringLiteral("10.0.77.1"));
    user.iosDeviceTypeKnown = true;
    user.iosDeviceType = 3;
    user.userDirectoryNames = QStringList{"uid=ann,ou=people"};
    user.computerDirectoryNames = QStringList{"cn=lab-mac-04,ou=computers"};

    EXPECT_EQ(make(ExpressionField::ClientName)->userValue(user), QVariant(QStringLiteral("lab-mac-04")));
    EXPECT_EQ(make(ExpressionField::ClientComment)->userValue(user), QVariant(QStringLiteral("second floor")));
    // Platform and device type come out as decimal text, the same form as the lists their rule
    // values expand to. A number here would not be of the same kind as those entries.
    EXPECT_EQ(make(ExpressionField::ClientPlatform)->userValue(user), QVariant(QStringLiteral("87")));
    EXPECT_EQ(make(ExpressionField::ClientIP)->userValue(user), QVariant(QStringLiteral("10.0.77.1")));
    EXPECT_EQ(make(ExpressionField::ClientSubnet)->userValue(user), QVariant(QStringLiteral("77")));
    // Directory names are passed on as a list, so one shared entry with the group's members can be
    // enough for a match.
    EXPECT_EQ(make(ExpressionField::LdapUser)->userValue(user), QVariant(user.userDirectoryNames));
    EXPECT_EQ(make(ExpressionField::LdapComputer)->userValue(user), QVariant(user.computerDirectoryNames));
    EXPECT_EQ(make(ExpressionField::IOSDeviceType)->userValue(user), QVariant(QStringLiteral("3")));
    // The inventory field gives the client id as a number and not as text, because query results
    // are lists of ids.
    EXPECT_EQ(make(ExpressionField::Inventory)->userValue(user), QVariant::fromValue<qulonglong>(77));

    // A boolean false stands for a value that is not known. It is not text, so the operators can
    // tell it from a real "0". The inventory field gives an invalid value instead.
    PerUserExpressionData unknown;
    EXPECT_EQ(make(ExpressionField::ClientPlatform)->userValue(unknown), QVariant(false));
    EXPECT_EQ(make(ExpressionField::IOSDeviceType)->userValue(unknown), QVariant(false));
    EXPECT_EQ(make(ExpressionField::ClientSubnet)->userValue(unknown), QVariant(false));
    EXPECT_EQ(make(ExpressionField::ClientIP)->userValue(unknown), QVariant(false));
    EXPECT_FALSE(make(ExpressionField::Inventory)->userValue(unknown).isValid());
    // An IPv6 address has no third part to take, so its subnet counts as unknown even though the
    // address itself is set.
    unknown.ipAddress = QHostAddress(QStringLiteral("fe80::1"));
    EXPECT_EQ(make(ExpressionField::ClientSubnet)->userValue(unknown), QVariant(false));
}

TEST(SmartGroupFields, PlatformRuleValueExpandsToItsFamily)
{
    const auto field = make(ExpressionField::ClientPlatform);
    // Both records stay empty, as the expansion depends on the rule value alone.
    const ExpressionEvaluationData data;
    const PerUserExpressionData user;
    // Takes the platform number stored in a rule and returns the texts that a client's platform is
    // compared with.
    const auto expand = [&](int code) { return field->transformValueForEvaluation(code, data, user).toStringList(); };

    // The generic Mac number covers two families. The lists are compared in order, so PowerPC
    // codes have to come first and Intel codes after them.
    const QStringList mac = expand(PlatformTools::mac());
    EXPECT_EQ(mac, decimal(PlatformTools::getMacPPCPlatformConstants())
                       + decimal(PlatformTools::getMacIntelPlatformConstants()));
    // PowerPC and Intel Macs are in, Apple silicon is not.
    EXPECT_TRUE(mac.contains("88"));
    EXPECT_TRUE(mac.contains("105"));
    EXPECT_FALSE(mac.contains("108"));
    EXPECT_EQ(expand(PlatformTools::windows()), decimal(PlatformTools::getWinPlatformConstants()));
    EXPECT_TRUE(expand(PlatformTools::windows()).contains("87"));
    // A number for one Mac family expands to that family alone and not to the joined list above.
    EXPECT_EQ(expand(PlatformTools::macIntel()), decimal(PlatformTools::getMacIntelPlatformConstants()));
    EXPECT_EQ(expand(PlatformTools::macPPC()), decimal(PlatformTools::getMacPPCPlatformConstants()));
    EXPECT_TRUE(expand(PlatformTools::macSilicon()).isEmpty());
    // A number without a family becomes a list with just itself, so a rule on a single platform
    // still has something to compare with.
    EXPECT_EQ(expand(111), QStringList{"111"});
    // Only the low byte of the number counts.
    EXPECT_EQ(expand(256 + PlatformTools::windows()), decimal(PlatformTools::getWinPlatformConstants()));

    // The option list belongs to the derived type, so the field is looked at through a cast. The
    // pointer does not own anything, and the field must outlive it.
    auto* options = dynamic_cast<OptionsField*>(field.get());
    ASSERT_TRUE(options);
    const auto& platforms = PlatformTools::getSmartGroupDescriptionAndPlatformList();
    // The loop below reads both lists at the same positions, so a different length has to end the
    // test here.
    ASSERT_EQ(options->optionIDs().size(), platforms.size());
    const QList<bool> visible = options->optionVisibilities();
    for (qsizetype i = 0; i < platforms.size(); ++i) {
        EXPECT_EQ(options->optionIDs().at(i), QVariant(int(platforms.at(i).constant)));
        // Obsolete platforms stay in the list but are marked as not visible, so a stored rule can
        // still find its option.
        EXPECT_EQ(visible.at(i), !platforms.at(i).isObsolete);
        // The option's name is the platform constant taken as a single character, while its id is
        // the same constant as a number.
        EXPECT_EQ(options->option(int(platforms.at(i).constant)).name, QString(QChar(char16_t(platforms.at(i).constant))));
    }
}

TEST(SmartGroupFields, IosDeviceTypeOptionsAndExpansion)
{
    const auto field = make(ExpressionField::IOSDeviceType);
    auto* options = dynamic_cast<OptionsField*>(field.get());
    ASSERT_TRUE(options);
    // The options come in the order of their numbers, and the display names on the next line
    // follow the same order.
    EXPECT_EQ(options->optionIDs(), (QList<QVariant>{1, 2, 3, 4}));
    EXPECT_EQ(options->optionDisplayNames(), (QList<QString>{"iPad", "iPod", "iPhone", "Any iOS Device"}));
    // The lookup uses the internal name, "iphone", and not the display name "iPhone". It respects
    // case, so "IPAD" finds nothing and gives an option with an invalid id and an empty name.
    EXPECT_EQ(options->findOptionByName("iphone").id, QVariant(3));
    const OptionsField::Option none = options->findOptionByName("IPAD");
    EXPECT_FALSE(none.id.isValid());
    EXPECT_TRUE(none.name.isEmpty());
    EXPECT_EQ(options->optionDisplayName(4), "Any iOS Device");
    // An id without an option gives an empty text.
    EXPECT_TRUE(options->optionDisplayName(5).isEmpty());

    const ExpressionEvaluationData data;
    const PerUserExpressionData user;
    // Option 4 means any device and expands to the three real types, so a client of type 3 is
    // covered by it. A real type expands to itself. The unknown 7 gives an empty list, unlike an
    // unknown platform number, which stays as it is.
    EXPECT_EQ(field->transformValueForEvaluation(4, data, user).toStringList(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(field->transformValueForEvaluation(2, data, user).toStringList(), QStringList{"2"});
    EXPECT_TRUE(field->transformValueForEvaluation(7, data, user).toStringList().isEmpty());
}

namespace {
// Lets the test tell a resolver that was not called from one that returned nothing.
int g_resolverCalls = 0;
// Stands in for the directory lookup. The context is the test's own string, which receives the
// group name asked for, and the recursive form adds one more member so the two modes can be told
// apart by their result.
void resolver(void* context, bool recursive, const QString& group, QStringList& members)
{
    ++g_resolverCalls;
    *static_cast<QString*>(context) = group;
    members = recursive ? QStringList{"a", "b", "nested"} : QStringList{"a", "b"};
}
} // namespace

TEST(SmartGroupFields, LdapGroupIsExpandedByTheClientsResolver)
{
    QString seen;
    PerUserExpressionData user;
    user.groupResolver = &resolver;
    // Only the address is stored, so the string has to live as long as the record is used.
    user.groupResolverContext = &seen;
    const ExpressionEvaluationData data;
    auto field = make(ExpressionField::LdapComputer);
    // The counter is global and keeps its value between runs in one process, so it starts again
    // here.
    g_resolverCalls = 0;
    // The field is still recursive by default, which is why the extra member "nested" is expected.
    EXPECT_EQ(field->transformValueForEvaluation(QStringLiteral("cn=lab"), data, user).toStringList(),
              (QStringList{"a", "b", "nested"}));
    EXPECT_EQ(seen, "cn=lab");
    // The data type of the field is what decides the recursive argument of the resolver. Nothing
    // else changes between the two calls.
    field->setDataType(ExpressionDataType(ExpressionDataType::LdapGroupSpecifierNonRecursive));
    EXPECT_EQ(field->transformValueForEvaluation(QStringLiteral("cn=lab"), data, user).toStringList(),
              (QStringList{"a", "b"}));
    EXPECT_EQ(g_resolverCalls, 2);

    // An empty group name ends before the resolver is asked, so the count stays at 2 and the
    // result is an empty list.
    EXPECT_TRUE(field->transformValueForEvaluation(QString(), data, user).toStringList().isEmpty());
    EXPECT_EQ(g_resolverCalls, 2);
    // A record without a resolver also gives an empty list, so the function pointer has to be
    // checked before the call.
    PerUserExpressionData withoutResolver;
    EXPECT_TRUE(field->transformValueForEvaluation(QStringLiteral("cn=lab"), data, withoutResolver)
                    .toStringList()
                    .isEmpty());
}

TEST(SmartGroupFields, InventoryRuleValueFindsItsQueryResults)
{
    const auto field = make(ExpressionField::Inventory);
    // The query carries its hash inside the map, next to the criteria.
    const QVariantMap query{{"criteria", QVariantMap{{"column", "name"}}}, {"hash", QVariant::fromValue<quint64>(9)}};
    ExpressionEvaluationData data;
    // Results are stored under a key built from the query map. The field has to build an equal key
    // from the rule value to find them.
    data.inventoryQueryResults[HashTaggedJsonQuery(query)] = {ucgid_t(3), ucgid_t(8)};
    const PerUserExpressionData user;
    const QVariant found = field->transformValueForEvaluation(query, data, user);
    // The rule value turns into the ids of the clients that the query found, in stored order. The
    // client's own id is then looked up in it.
    EXPECT_EQ(found.value<QList<ucgid_t>>(), (QList<ucgid_t>{ucgid_t(3), ucgid_t(8)}));
    // Same hash, other map: a different query.
    QVariantMap other = query;
    other.insert("name", "x");
    // The key compares the map as well as the hash, so a clash of hashes does not return another
    // query's clients. A query without results gives an invalid value.
    EXPECT_FALSE(field->transformValueForEvaluation(other, data, user).isValid());
    // The legacy field never gives anything to match.
    EXPECT_EQ(make(ExpressionField::LegacyInventory)->transformValueForEvaluation("x", data, user), QVariant(false));
}
