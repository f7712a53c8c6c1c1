/*
 * Checks that blanking credentials in preference and audit records empties the secret strings,
 * keeps them present and leaves other fields as they were. Protobuf reflection fills a whole
 * Preferences tree with distinct values, the blanking runs on a copy or on an audit record built
 * from it, and a second reflection walk or a search of the serialized bytes judges the result.
 * Both walks follow the descriptor, so a field added to the schema is covered without editing
 * them. Further cases start from records whose credentials or sub-messages are absent and must
 * stay so.
 */
#include "core/foundation/AuditRecords.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

namespace {

// Names that mark a credential, so a credential field added later is caught here too.
bool isCredentialName(std::string name)
{
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // A substring is enough: "client_private_key" matches through "private_key" and
    // "shared_secret" through "secret".
    return name.find("password") != std::string::npos || name.find("secret") != std::string::npos
        || name.find("private_key") != std::string::npos;
}

// Sets every field of the tree, two elements per list; string values name their field and are unique.
void fillEverything(Message* message, int* counter)
{
    // The recursion ends only because the message types filled here do not contain themselves; a
    // self-nesting type would recurse without end.
    const Reflection* r = message->GetReflection();
    const auto* d = message->GetDescriptor();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        const int copies = f->is_repeated() ? 2 : 1;
        for (int n = 0; n < copies; ++n) {
            // The counter is shared through the whole recursion and advances for non-string fields
            // too, so numbers have gaps but never repeat. The second password in a list therefore
            // differs from the first, and a leaked one can be told apart.
            const std::string text = "value-" + f->name() + "-" + std::to_string(++*counter);
            switch (f->cpp_type()) {
            case FieldDescriptor::CPPTYPE_MESSAGE:
                fillEverything(f->is_repeated() ? r->AddMessage(message, f) : r->MutableMessage(message, f), counter);
                break;
            // Protobuf reports both string and bytes fields as this type; the filler is plain
            // text, which is valid for either.
            case FieldDescriptor::CPPTYPE_STRING:
                f->is_repeated() ? r->AddString(message, f, text) : r->SetString(message, f, text);
                break;
            case FieldDescriptor::CPPTYPE_BOOL:
                f->is_repeated() ? r->AddBool(message, f, true) : r->SetBool(message, f, true);
                break;
            case FieldDescriptor::CPPTYPE_ENUM: {
                // The last declared value is taken because any number outside the enum might be
                // rejected, and it usually differs from the default, which is the first one.
                const auto* value = f->enum_type()->value(f->enum_type()->value_count() - 1);
                f->is_repeated() ? r->AddEnum(message, f, value) : r->SetEnum(message, f, value);
                break;
            }
            case FieldDescriptor::CPPTYPE_INT32:
                f->is_repeated() ? r->AddInt32(message, f, 5) : r->SetInt32(message, f, 5);
                break;
            case FieldDescriptor::CPPTYPE_INT64:
                f->is_repeated() ? r->AddInt64(message, f, 5) : r->SetInt64(message, f, 5);
                break;
            case FieldDescriptor::CPPTYPE_UINT32:
                f->is_repeated() ? r->AddUInt32(message, f, 5) : r->SetUInt32(message, f, 5);
                break;
            case FieldDescriptor::CPPTYPE_UINT64:
                f->is_repeated() ? r->AddUInt64(message, f, 5) : r->SetUInt64(message, f, 5);
                break;
            default:
                // Float and double fields end up here. FAIL returns from this call only, so the
                // callers go on filling, but the test is already marked as failed.
                FAIL() << "no filler for " << f->full_name();
            }
        }
    }
}

// Walks both trees: credential strings must be empty but present, every other field unchanged.
void expectOnlyCredentialsBlanked(const Message& before, const Message& after, int* blanked)
{
    // Both messages must be of the same type, since descriptors taken from the first are used to
    // read the second. The count comes back through a pointer because the ASSERT macros need a
    // function returning void.
    const Reflection* rb = before.GetReflection();
    const Reflection* ra = after.GetReflection();
    const auto* d = before.GetDescriptor();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        const std::string where = f->full_name();
        if (f->is_repeated()) {
            // Sizes are compared before any element is read, because an index past the end of the
            // second list would be invalid.
            ASSERT_EQ(ra->FieldSize(after, f), rb->FieldSize(before, f)) << where;
        } else {
            // Presence is compared apart from the value: a cleared string also reads as empty, and
            // only this check tells it from a blanked one.
            ASSERT_EQ(ra->HasField(after, f), rb->HasField(before, f)) << where;
        }
        const int count = f->is_repeated() ? rb->FieldSize(before, f) : 1;
        for (int n = 0; n < count; ++n) {
            if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
                expectOnlyCredentialsBlanked(f->is_repeated() ? rb->GetRepeatedMessage(before, f, n) : rb->GetMessage(before, f),
                                             f->is_repeated() ? ra->GetRepeatedMessage(after, f, n) : ra->GetMessage(after, f),
                                             blanked);
            } else if (f->cpp_type() == FieldDescriptor::CPPTYPE_STRING) {
                const std::string a = f->is_repeated() ? ra->GetRepeatedString(after, f, n) : ra->GetString(after, f);
                const std::string b = f->is_repeated() ? rb->GetRepeatedString(before, f, n) : rb->GetString(before, f);
                if (isCredentialName(f->name())) {
                    EXPECT_EQ(a, "") << where << " kept its credential";
                    // Counting proves that the walk reached the credentials; with none found, the
                    // comparisons above would pass without testing anything.
                    ++*blanked;
                } else {
                    EXPECT_EQ(a, b) << where;
                }
            }
        }
    }
}

gpb_server::Preferences filledPreferences()
{
    gpb_server::Preferences prefs;
    int counter = 0;
    fillEverything(&prefs, &counter);
    return prefs;
}

} // namespace

TEST(AuditRecords, EveryCredentialIsEmptiedAndNothingElseChanges)
{
    const gpb_server::Preferences before = filledPreferences();
    ASSERT_TRUE(before.IsInitialized());
    // The copy is deep, so the original keeps its secrets as the reference for the comparison.
    gpb_server::Preferences after = before;
    HX::blankPreferenceSecrets(after);

    int blanked = 0;
    expectOnlyCredentialsBlanked(before, after, &blanked);
    // Two directory servers, two proxies, MDM, inventory, two imaging appliances, the bus key.
    EXPECT_EQ(blanked, 9);
    // A message is initialized only while its required fields are set, so this fails if blanking
    // clears a required credential instead of emptying it.
    EXPECT_TRUE(after.IsInitialized());
    // Index 1 is the second list element, which shows that blanking does not stop at the first.
    EXPECT_TRUE(after.proxy_server_credentials().authentications(1).has_password());
    gpb_server::Preferences reparsed;
    // Parsing also refuses a message that lacks a required field, so the stored form must be
    // readable again.
    EXPECT_TRUE(reparsed.ParseFromString(after.SerializeAsString()));
}

// Blanking must not create what was not there. Each parent message exists here, but its credential
// is unset.
TEST(AuditRecords, AbsentCredentialsStayAbsent)
{
    gpb_server::Preferences prefs;
    prefs.set_servername("hx");
    prefs.add_ldapserver()->set_id(1);
    prefs.mutable_mdm()->set_host("mdm.example.com");
    prefs.mutable_inventorysettings()->set_host("inv.example.com");
    prefs.mutable_imagingsettings()->add_items()->set_uuid("a");
    // An empty value set explicitly is still present and is written out, so it must survive as
    // well.
    prefs.mutable_nats_configuration()->set_ca("");
    prefs.mutable_nats_configuration()->set_expected_hostname("n");
    const std::string bytes = prefs.SerializeAsString();
    HX::blankPreferenceSecrets(prefs);
    // Comparing bytes catches an added empty field, because a present but empty string still costs
    // a tag and a zero length.
    EXPECT_EQ(prefs.SerializeAsString(), bytes);
    EXPECT_FALSE(prefs.ldapserver(0).has_password());
    EXPECT_FALSE(prefs.mdm().has_shared_secret());
    EXPECT_FALSE(prefs.has_proxy_server_credentials());
}

TEST(AuditRecords, AuditPreferencesCarryNoCredentialInTheirBytes)
{
    const gpb_server::Preferences prefs = filledPreferences();
    const gpb_server::AuditPreferences audit =
        HX::makeAuditPreferences(prefs, QStringLiteral("Desktops"), QStringLiteral("Mobiles ü"));
    EXPECT_TRUE(audit.IsInitialized());
    EXPECT_EQ(audit.desktopgroup(), "Desktops");
    // The group name arrives as UTF-16 and is stored as UTF-8, where the last letter takes the two
    // bytes C3 BC.
    EXPECT_EQ(audit.mobilegroup(), "Mobiles \xC3\xBC");
    EXPECT_EQ(audit.prefs().servername(), prefs.servername());

    // The source record is left as it was.
    EXPECT_FALSE(prefs.mdm().shared_secret().empty());

    // Protobuf writes string contents verbatim, so a plain search of the bytes finds a leaked
    // secret at whatever depth it sits.
    const std::string bytes = audit.SerializeAsString();
    for (const std::string& secret : {prefs.ldapserver(0).password(), prefs.ldapserver(1).password(),
                                      prefs.proxy_server_credentials().authentications(0).password(),
                                      prefs.mdm().shared_secret(), prefs.inventorysettings().shared_secret(),
                                      prefs.imagingsettings().items(1).shared_secret(),
                                      prefs.nats_configuration().client_private_key()}) {
        // An empty search text is found at position 0, so an unfilled field would otherwise look
        // like a leak.
        ASSERT_FALSE(secret.empty());
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
    }
    // Not a credential: stays.
    EXPECT_NE(bytes.find(prefs.ldapserver(0).username()), std::string::npos);

    // A null group name leaves its field unset rather than present and empty.
    const auto noGroups = HX::makeAuditPreferences(prefs, QString(), QString());
    EXPECT_FALSE(noGroups.has_desktopgroup());
    EXPECT_FALSE(noGroups.has_mobilegroup());
}

TEST(AuditRecords, EntryBuiltElsewhereIsCleanedBeforeItIsStored)
{
    const gpb_server::Preferences prefs = filledPreferences();
    gpb_server::AuditChangePacket entry;
    entry.mutable_packet()->set_change_type(gpb_server::HXS_ADMIN_SET_PREFERENCES);
    *entry.mutable_oldprefs()->mutable_prefs() = prefs;
    *entry.mutable_newprefs()->mutable_prefs() = prefs;
    // The new side gets a secret of its own, so the searches below can tell which of the two sides
    // was missed.
    entry.mutable_newprefs()->mutable_prefs()->mutable_mdm()->set_shared_secret("changed-secret");
    HX::blankAuditSecrets(entry);

    EXPECT_TRUE(entry.IsInitialized());
    const std::string bytes = entry.SerializeAsString();
    EXPECT_EQ(bytes.find("changed-secret"), std::string::npos);
    EXPECT_EQ(bytes.find(prefs.mdm().shared_secret()), std::string::npos);
    EXPECT_EQ(bytes.find(prefs.ldapserver(1).password()), std::string::npos);
    EXPECT_TRUE(entry.newprefs().prefs().mdm().has_shared_secret());

    // An entry without old or new preferences must stay empty; reaching them through a mutable
    // accessor would create the sub-messages and add bytes.
    gpb_server::AuditChangePacket bare;
    HX::blankAuditSecrets(bare);
    EXPECT_EQ(bare.SerializeAsString(), "");
    EXPECT_FALSE(bare.has_oldprefs());
}
