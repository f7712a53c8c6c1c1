// The policy model: the payload list the server sends turned into payload objects through the
// registry and back, what is kept aside, and the model's small queries.
#include "core/services/Policy.h"
#include "core/services/PolicyPayloadRegistrars.h"

#include <gtest/gtest.h>

namespace {

// Builds one element of the list form. The identifier is inserted last and so replaces any
// bundle_id already in fields; the map is taken by value, which leaves the caller's copy alone.
QVariantMap payload(const QString& bundleId, QVariantMap fields = {})
{
    fields.insert(QStringLiteral("bundle_id"), bundleId);
    return fields;
}

} // namespace

TEST(PolicyRegistry, EveryPayloadClassIsRegistered)
{
    EXPECT_TRUE(registerPolicyPayloads());
    const QStringList ids{"com.halvex.policy.general",        "com.halvex.ddm.general",
                          "com.halvex.ddm.asset.general",     "com.halvex.policy.geofence",
                          "com.halvex.policy.river2",         "com.halvex.policy.blocker_script",
                          "com.halvex.policy.software_update", "com.halvex.policy.privacy_justification"};
    for (const QString& id : ids) {
        // The factory returns an object that the caller owns, so it goes straight into a
        // unique_ptr. The assertion after it guards the dereferences below.
        std::unique_ptr<PolicyPayload> made(PolicyPayloadFactory::createInstance(payload(id)));
        ASSERT_TRUE(made) << id.toStdString();
        EXPECT_EQ(made->bundleId(), id);
        // Of these classes just the software update may occur more than once in a policy.
        EXPECT_EQ(made->isUnique(), id != "com.halvex.policy.software_update") << id.toStdString();
        EXPECT_FALSE(made->isUserScopeOnlyPayload());
        EXPECT_FALSE(made->isSystemScopeOnlyPayload());
    }
}

TEST(PolicyFromVariant, UnrecognisedElementsAreKeptAsideUnchangedInOrder)
{
    // Three elements fail for different reasons: the identifier differs in case, the element is
    // not a map, and the map has no bundle_id. They come back as list[1], list[2] and list[3],
    // equal to what was sent.
    const QVariantList list{payload("com.halvex.policy.geofence", {{"radius", 5}}),
                            payload("com.halvex.policy.GEOFENCE"), QVariant(QStringLiteral("plain text")),
                            QVariantMap{{"name", "no id"}}};
    QVariantList unrecognised;
    const Policy policy = Policy::fromVariant(list, &unrecognised);
    ASSERT_EQ(policy.all().size(), 1u);
    EXPECT_EQ(policy.all()[0]->bundleId(), "com.halvex.policy.geofence");
    EXPECT_EQ(unrecognised, (QVariantList{list[1], list[2], list[3]}));
    // Without a second list they are dropped, and never part of the list form.
    EXPECT_EQ(Policy::fromVariant(list).toVariant().size(), 1);
}

// Keys are carried along without being understood: future_key holds a list of mixed types and
// still compares equal after the round trip. This lets a policy pass through without losing data.
TEST(PolicyFromVariant, ListFormCarriesEveryKeyWithTheClassBundleId)
{
    const QVariantMap sent{{"bundle_id", "com.halvex.policy.river2"},
                           {"app_name", "Self Service"},
                           {"fsId", 17},
                           {"future_key", QVariantList{1, "two"}}};
    const Policy policy = Policy::fromVariant({sent});
    EXPECT_EQ(policy.toVariant(), QVariantList{sent});

    auto* kiosk = policy.payload<KioskPayload>();
    ASSERT_TRUE(kiosk);
    // fields() gives write access to the stored map, so bundle_id can be overwritten there. The
    // list form must still carry the identifier that belongs to the class.
    kiosk->fields().insert("bundle_id", "changed.by.someone");
    EXPECT_EQ(kiosk->toVariant().value("bundle_id"), "com.halvex.policy.river2");
}

TEST(PolicyPayloadFsId, AbsentOrNotANumberReadsZeroAndSetIsCarried)
{
    struct Case {
        const char* name;
        QVariant value;
        quint32 expected;
    };
    // The numeric text "7" converts to 7, while "seven" reads as 0. The value -3 must also read as
    // 0 and not wrap round to a large unsigned number.
    const Case cases[] = {{"absent", QVariant(), 0},
                          {"number", 42, 42},
                          {"numeric text", "7", 7},
                          {"not a number", "seven", 0},
                          {"negative", -3, 0}};
    for (const Case& c : cases) {
        // An invalid QVariant stands for an absent key, so it is left out of the map altogether
        // and not stored as a null value.
        QVariantMap fields;
        if (c.value.isValid())
            fields.insert("fsId", c.value);
        std::unique_ptr<PolicyPayload> made(
            PolicyPayloadFactory::createInstance(payload("com.halvex.policy.software_update", fields)));
        EXPECT_EQ(made->fsId(), c.expected) << c.name;
        // Setting has to work from every starting state, including the key that was absent and the
        // one holding text.
        made->set_fsId(99);
        EXPECT_EQ(made->toVariant().value("fsId").toUInt(), 99u) << c.name;
    }
}

// The kiosk payload between the two updates is passed over and the order 5, 6 is kept. The
// single-payload lookup returns the same object as the first list entry, or null when the class
// does not occur.
TEST(PolicyQueries, PayloadsOfOneClassInListOrder)
{
    const Policy policy = Policy::fromVariant({payload("com.halvex.policy.software_update", {{"fsId", 5}}),
                                               payload("com.halvex.policy.river2"),
                                               payload("com.halvex.policy.software_update", {{"fsId", 6}})});
    const QList<SoftwareUpdatePayload*> updates = policy.payloads<SoftwareUpdatePayload>();
    ASSERT_EQ(updates.size(), 2);
    EXPECT_EQ(updates[0]->fsId(), 5u);
    EXPECT_EQ(updates[1]->fsId(), 6u);
    EXPECT_EQ(policy.payload<SoftwareUpdatePayload>(), updates[0]);
    EXPECT_EQ(policy.payload<BlockerScriptPayload>(), nullptr);
}

// A name in the kiosk payload does not count, although it comes first. The DDM general payload is
// accepted as a general payload and wins over the later policy one because of its position;
// without either, the name is "Unnamed".
TEST(PolicyQueries, NameComesFromTheFirstGeneralPayload)
{
    EXPECT_EQ(Policy::fromVariant({payload("com.halvex.policy.river2", {{"name", "not this"}}),
                                   payload("com.halvex.ddm.general", {{"name", "DDM one"}}),
                                   payload("com.halvex.policy.general", {{"name", "later"}})})
                  .name(),
              "DDM one");
    EXPECT_EQ(Policy::fromVariant({payload("com.halvex.policy.river2")}).name(), "Unnamed");
}

TEST(PolicyQueries, ConfiguredPayloadsAndPayloadsByBundleId)
{
    const QVariantList list{payload("com.halvex.policy.software_update", {{"fsId", 1}}), payload("unknown"),
                            payload("com.halvex.policy.general"),
                            payload("com.halvex.policy.software_update", {{"x", 2}})};
    // The unknown element is left out, and the repeated class is listed once for each occurrence.
    // The flags agree with isUnique: false for software updates and true for the general payload.
    EXPECT_EQ(Policy::configuredPayloads(list),
              (QList<QPair<QString, bool>>{{"com.halvex.policy.software_update", false},
                                           {"com.halvex.policy.general", true},
                                           {"com.halvex.policy.software_update", false}}));
    // The last argument is written as fsId into each match. It replaces the 1 in the first element
    // and is added to the second, whose other key x is kept.
    const QVariantList found = Policy::getPayloadByBundleID(list, "com.halvex.policy.software_update", 12);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].toMap().value("fsId").toUInt(), 12u);
    EXPECT_EQ(found[1].toMap().value("x"), 2);
    EXPECT_EQ(found[1].toMap().value("fsId").toUInt(), 12u);
}

// A has_ query asks whether the key exists, not whether its value is useful: an empty theme_color
// counts as present. The absent tray icon setting reads as false.
TEST(KioskPayloadFields, PresenceCountsAKeyWithAnEmptyValue)
{
    const Policy policy = Policy::fromVariant({payload("com.halvex.policy.river2", {{"theme_color", ""}})});
    const KioskPayload* kiosk = policy.payload<KioskPayload>();
    EXPECT_TRUE(kiosk->has_theme_color());
    EXPECT_EQ(kiosk->theme_color(), "");
    EXPECT_FALSE(kiosk->has_app_name());
    EXPECT_FALSE(kiosk->use_color_tray_icon());
}

// Environment values become text on reading, so the number 3 turns into "3", and the arguments
// list becomes a list of strings.
TEST(BlockerScriptPayloadFields, ArgumentsAndEnvironmentConvertOnRead)
{
    const Policy policy = Policy::fromVariant({payload(
        "com.halvex.policy.blocker_script",
        {{"arguments", QVariantList{"-a", "b c"}}, {"environment", QVariantMap{{"N", 3}, {"A", "x"}}}})});
    const BlockerScriptPayload* blocker = policy.payload<BlockerScriptPayload>();
    EXPECT_EQ(blocker->arguments(), (QStringList{"-a", "b c"}));
    EXPECT_EQ(blocker->environment(), (QMap<QString, QString>{{"A", "x"}, {"N", "3"}}));
}

TEST(CreateKioskPolicy, EmptyAppNameGivesAPortalPayloadWithoutFields)
{
    const Policy named = createKioskPolicy("Branding", "Portal");
    EXPECT_EQ(named.name(), "Branding");
    EXPECT_EQ(named.payload<KioskPayload>()->app_name(), "Portal");

    // With an empty name the kiosk payload is still added after the general one, but app_name is
    // left out entirely. Storing an empty string would make the key count as present.
    const Policy bare = createKioskPolicy("Branding", QString());
    ASSERT_EQ(bare.all().size(), 2u);
    EXPECT_EQ(bare.all()[0]->bundleId(), "com.halvex.policy.general");
    EXPECT_TRUE(bare.payload<KioskPayload>()->fields().isEmpty());
}
