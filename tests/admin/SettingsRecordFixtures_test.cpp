// Every settings record read from the server's object in testdata/settings_records.json: what
// each getter reads from it and from an empty object, and what the record sends back, so that
// keys the record does not know survive wherever the record keeps the server's object.

#include "admin/DEPProfile.h"
#include "admin/EmailInvitationTemplatePreferencesEMM.h"
#include "admin/EmailInvitationTemplatePreferencesVPP.h"
#include "admin/EmailNotificationPreferences.h"
#include "admin/IdpUserInfo.h"
#include "admin/ImagingMappings.h"
#include "admin/LDAPServerConfiguration.h"
#include "admin/OrganizationInfo.h"
#include "admin/ReportAttributes.h"
#include "admin/ReportDefinition.h"
#include "admin/ScheduleData.h"
#include "admin/VPPTokenAccessControlMap.h"
#include "admin/VPPTokenSettings.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Pairs one accessor of a record type with the name under which the fixture lists its expected
// value.
template <typename R>
struct Getter {
    // Used as a key in the fixture's "read" and "defaults" objects, so it must match them exactly;
    // it may include an argument, as in "getTokenIDs(7)".
    const char* name;
    // Giving a QVariant lets accessors with different result types share one list. An invalid
    // QVariant is compared as JSON null.
    std::function<QVariant(const R&)> read;
};

QJsonObject fixture(const QString& section)
{
    // Parsed once, on the first call, and shared by all tests of the program. Text that does not
    // parse gives an empty object, so every section then comes back empty and is reported by
    // checkSection.
    static const QJsonObject all =
        QJsonDocument::fromJson(hxtest::fileContents(hxtest::testDataPath(QStringLiteral("admin/testdata/settings_records.json"))))
            .object();
    return all.value(section).toObject();
}

// Compact JSON text of the value, so that a mismatch prints readably.
std::string jsonText(const QJsonValue& value)
{
    // The value is wrapped in an array because a QJsonDocument takes only an array or an object at
    // its top level: 5 is printed as [5]. Object keys come out sorted, so their order in the
    // fixture does not matter.
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

// Gives a date as ISO text in UTC, so the result does not depend on the time zone of the machine:
// 12:00 at +02:00 becomes 10:00 with a trailing Z. An invalid date becomes null.
QVariant dateText(const QDateTime& when)
{
    return when.isValid() ? QVariant(when.toUTC().toString(Qt::ISODate)) : QVariant();
}

// Turns a set of ids into a list in ascending order. A set may hand out its elements in any order,
// while JSON arrays are compared element by element.
template <typename Set>
QVariant sortedIds(const Set& ids)
{
    QList<qint64> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    // QJsonValue::fromVariant turns a QVariantList into a JSON array, so the ids are copied into
    // one.
    QVariantList list;
    for (qint64 id : sorted)
        list.append(id);
    return list;
}

// Compares each accessor's result with the expected value of the same name, both as JSON text. The
// label `what` tells in a failure whether the filled or the empty record was being read.
template <typename R>
void checkGetters(const R& record, const QJsonObject& expected, const QList<Getter<R>>& getters, const char* what)
{
    SCOPED_TRACE(what);
    for (const Getter<R>& getter : getters) {
        // An absent key would read as undefined, which an array stores as null, so an accessor
        // giving null would pass unnoticed. The assertion leaves only this helper; the caller goes
        // on with its next check.
        ASSERT_TRUE(expected.contains(QLatin1String(getter.name))) << "the fixture names no value for " << getter.name;
        EXPECT_EQ(jsonText(QJsonValue::fromVariant(getter.read(record))), jsonText(expected.value(QLatin1String(getter.name))))
            << getter.name;
    }
}

// Reads the section's server object with `make`, checks every getter against "read" (and
// "defaults" on an empty object) and what `sent` gives against "sent" or the server object.
template <typename R>
void checkSection(const QString& section, const std::function<R(const QVariantMap&)>& make,
                  const std::function<QVariantMap(const R&)>& sent, const QList<Getter<R>>& getters)
{
    SCOPED_TRACE(section.toStdString());
    const QJsonObject data = fixture(section);
    // A misspelt section name gives an empty object. Stopping here reports that cause instead of a
    // failure for the accessors.
    ASSERT_FALSE(data.isEmpty()) << "no such fixture section";
    const QVariantMap server = data.value(QStringLiteral("server")).toObject().toVariantMap();
    const R record = make(server);
    checkGetters(record, data.value(QStringLiteral("read")).toObject(), getters, "read");
    // The second record is made from an empty map, so this shows what each accessor gives when the
    // server sends nothing. A section without "defaults" skips this check.
    if (data.contains(QStringLiteral("defaults")))
        checkGetters(make(QVariantMap()), data.value(QStringLiteral("defaults")).toObject(), getters, "defaults");
    // A section needs "sent" only where the record gives back something other than it received.
    // Without it the server's own object is expected again, including keys for which the record
    // has no accessor.
    const QJsonValue expectedSent = data.contains(QStringLiteral("sent")) ? data.value(QStringLiteral("sent"))
                                                                         : data.value(QStringLiteral("server"));
    EXPECT_EQ(jsonText(QJsonObject::fromVariantMap(sent(record))), jsonText(expectedSent));
}

// Gives the map a record holds, for record types checked through their public m_data member
// instead of a conversion function.
template <typename R>
QVariantMap recordMap(const R& record)
{
    return record.m_data;
}

// Accessors shared by all the e-mail notification sections, so each provider's object is checked
// for every field, including those that belong to another provider.
QList<Getter<EmailNotificationPreferences>> notificationGetters()
{
    using P = EmailNotificationPreferences;
    // A null provider text is turned into JSON null, because QJsonValue::fromVariant would make it
    // "" and the fixture could not tell the two apart. The oauth entries read data members
    // directly; the others call methods.
    return {
        {"providerString", [](const P& p) { return p.providerString().isNull() ? QVariant() : QVariant(p.providerString()); }},
        {"getHost", [](const P& p) { return QVariant(p.getHost()); }},
        {"getPort", [](const P& p) { return QVariant(p.getPort()); }},
        {"getUseTLS", [](const P& p) { return QVariant(p.getUseTLS()); }},
        {"getUserName", [](const P& p) { return QVariant(p.getUserName()); }},
        {"getUserPassword", [](const P& p) { return QVariant(p.getUserPassword()); }},
        {"getSentFrom", [](const P& p) { return QVariant(p.getSentFrom()); }},
        {"oauthClientId", [](const P& p) { return QVariant(p.oauthClientId); }},
        {"oauthClientSecret", [](const P& p) { return QVariant(p.oauthClientSecret); }},
        {"oauthTenantId", [](const P& p) { return QVariant(p.oauthTenantId); }},
        {"oauthHasToken", [](const P& p) { return QVariant(p.oauthHasToken); }},
        {"isValid", [](const P& p) { return QVariant(p.isValid()); }},
        {"HasAnyContent", [](const P& p) { return QVariant(p.HasAnyContent()); }},
    };
}

// One list for both invitation template types, which works as long as the two offer the same
// method names.
template <typename T>
QList<Getter<T>> templateGetters()
{
    return {
        {"getSubject", [](const T& t) { return QVariant(t.getSubject()); }},
        {"getBody", [](const T& t) { return QVariant(t.getBody()); }},
        {"IsValid", [](const T& t) { return QVariant(t.IsValid()); }},
        {"HasAnyContent", [](const T& t) { return QVariant(t.HasAnyContent()); }},
        {"messages", [](const T& t) {
             // This overload of IsValid fills the list it is given. Its result is ignored here,
             // since the "IsValid" entry checks the verdict and this one the messages.
             QList<QString> messages;
             t.IsValid(messages);
             return QVariant(QStringList(messages));
         }},
    };
}

// A certificate as its common name, a null certificate as null.
QVariant certificateNames(const QList<QSslCertificate>& certificates)
{
    QVariantList names;
    // A null certificate keeps its place in the list as null, so the number and order of
    // certificates are checked as well. One without a common name gives an empty text, because
    // value(0) tolerates an empty list.
    for (const QSslCertificate& certificate : certificates)
        names.append(certificate.isNull() ? QVariant() : QVariant(certificate.subjectInfo(QSslCertificate::CommonName).value(0)));
    return names;
}

} // namespace

TEST(SettingsRecordFixtures, EmailNotificationPreferencesKeepOnlyTheirProvidersKeys)
{
    // Both functions are given their full std::function types so that checkSection can deduce the
    // record type; it could not do so from a plain function or member pointer.
    const std::function<EmailNotificationPreferences(const QVariantMap&)> make = EmailNotificationPreferences::fromVariant;
    const std::function<QVariantMap(const EmailNotificationPreferences&)> sent = &EmailNotificationPreferences::toVariant;
    // Each section is a separate server object run through the same checks, and the trace in
    // checkSection names the one that failed.
    for (const char* section : {"EmailNotificationPreferences smtp", "EmailNotificationPreferences smtp without port and tls",
                                "EmailNotificationPreferences google", "EmailNotificationPreferences m365"})
        checkSection(QString::fromLatin1(section), make, sent, notificationGetters());
}

TEST(SettingsRecordFixtures, InvitationTemplatesKeepTheServersObject)
{
    using VPP = EmailInvitationTemplatePreferencesVPP;
    using EMM = EmailInvitationTemplatePreferencesEMM;
    // The record type is named explicitly here, which allows the function and the member pointer
    // to convert to the std::function parameters.
    checkSection<VPP>(QStringLiteral("EmailInvitationTemplatePreferencesVPP"), VPP::fromVariant, &VPP::toVariant,
                      templateGetters<VPP>());
    checkSection<EMM>(QStringLiteral("EmailInvitationTemplatePreferencesEMM"), EMM::fromVariant, &EMM::toVariant,
                      templateGetters<EMM>());
}

TEST(SettingsRecordFixtures, ImagingMappings)
{
    using M = ImagingMappings;
    // Naming the type also lets the accessors be written as a braced list, from which the compiler
    // could not deduce it.
    checkSection<M>(QStringLiteral("ImagingMappings"), M::fromVariant, &M::toVariant,
                    {
                        {"imageType", [](const M& m) { return QVariant(m.imageType()); }},
                        {"macAddresses", [](const M& m) { return QVariant(m.macAddresses()); }},
                        {"filesetIds", [](const M& m) {
                             // The ids are copied in the order the record gives them, with no
                             // sorting, so a change of order shows up as a failure.
                             QVariantList ids;
                             for (quint32 id : m.filesetIds())
                                 ids.append(id);
                             return QVariant(ids);
                         }},
                        {"lastImageDate", [](const M& m) { return dateText(m.lastImageDate()); }},
                        {"clientId", [](const M& m) { return QVariant(quint64(m.clientId())); }},
                        {"enabled", [](const M& m) { return QVariant(m.enabled()); }},
                        {"isValid", [](const M& m) { return QVariant(m.isValid()); }},
                    });
}

TEST(SettingsRecordFixtures, VPPTokenSettingsKeepTheOrganisationKeys)
{
    using S = VPPTokenSettings;
    // The conversion back is a free function giving a QVariant, so a lambda unwraps the map. Enum
    // results such as the removal impact are cast to int, and the fixture has to hold their
    // numbers.
    checkSection<S>(QStringLiteral("VPPTokenSettings"), S::fromVariant, [](const S& s) { return toVariant(s).toMap(); },
                    {
                        {"getName", [](const S& s) { return QVariant(s.getName()); }},
                        {"getToken_name", [](const S& s) { return QVariant(s.getToken_name()); }},
                        {"getLocation_name", [](const S& s) { return QVariant(s.getLocation_name()); }},
                        {"getExpiration_date", [](const S& s) { return dateText(s.getExpiration_date()); }},
                        {"get_token", [](const S& s) { return QVariant(s.get_token()); }},
                        {"getToken", [](const S& s) { return QVariant(s.getToken()); }},
                        {"getId", [](const S& s) { return QVariant(s.getId()); }},
                        {"getFilesetCount", [](const S& s) { return QVariant(s.getFilesetCount()); }},
                        {"getKioskLicenseCount", [](const S& s) { return QVariant(s.getKioskLicenseCount()); }},
                        {"getKioskRemovalImpact", [](const S& s) { return QVariant(int(s.getKioskRemovalImpact())); }},
                        {"getAutoCreateFilesetGroupId", [](const S& s) { return QVariant(s.getAutoCreateFilesetGroupId()); }},
                        {"getAuto_create_fileset_group", [](const S& s) { return QVariant(s.getAuto_create_fileset_group()); }},
                        {"getHalvex_admins", [](const S& s) {
                             // Each admin is reduced to the user name; a difference in other user
                             // fields would not show here, but only in the comparison of the map
                             // sent back.
                             QVariantList names;
                             for (const HXIUser& admin : s.getHalvex_admins())
                                 names.append(admin.getUsername());
                             return QVariant(names);
                         }},
                    });
}

TEST(SettingsRecordFixtures, VPPTokenAccessControlMap)
{
    using A = VPPTokenAccessControlMap;
    // A constructor has no address to pass, hence the lambda. The accessor takes an id, so three
    // fixed ids are queried, each under its own fixture name, and the resulting sets are sorted
    // before comparison.
    checkSection<A>(QStringLiteral("VPPTokenAccessControlMap"), [](const QVariantMap& m) { return A(m); },
                    [](const A& a) { return toVariant(a).toMap(); },
                    {
                        {"getTokenIDs(7)", [](const A& a) { return sortedIds(a.getTokenIDs(7)); }},
                        {"getTokenIDs(8)", [](const A& a) { return sortedIds(a.getTokenIDs(8)); }},
                        {"getTokenIDs(9)", [](const A& a) { return sortedIds(a.getTokenIDs(9)); }},
                    });
}

TEST(SettingsRecordFixtures, DEPProfilePassesItsSettingsThrough)
{
    using D = DEPProfile;
    // This record is filled in place by initFromVariant, so a default-made profile is created
    // first and then returned. What it sends back is read from its stored map, where keys without
    // an accessor must still be present.
    checkSection<D>(QStringLiteral("DEPProfile"),
                    [](const QVariantMap& m) {
                        D profile;
                        profile.initFromVariant(m);
                        return profile;
                    },
                    recordMap<D>,
                    {
                        {"getProfile_name", [](const D& d) { return QVariant(d.getProfile_name()); }},
                        {"getAnchor_certs", [](const D& d) { return certificateNames(d.getAnchor_certs()); }},
                        {"getSupervising_host_certs", [](const D& d) { return certificateNames(d.getSupervising_host_certs()); }},
                        {"getSkip_setup_items", [](const D& d) { return QVariant(d.getSkip_setup_items()); }},
                        {"getId", [](const D& d) { return QVariant(d.getId()); }},
                        {"getAwait_device_configured", [](const D& d) { return QVariant(d.getAwait_device_configured()); }},
                        {"getSetup_requires_approval", [](const D& d) { return QVariant(d.getSetup_requires_approval()); }},
                        {"getForce_file_vault_profile", [](const D& d) { return d.getForce_file_vault_profile(); }},
                        {"getMigration_assistant_config", [](const D& d) { return d.getMigration_assistant_config(); }},
                        {"getPlatform_sso_profile", [](const D& d) { return d.getPlatform_sso_profile(); }},
                        {"getPlatform_sso_package", [](const D& d) { return d.getPlatform_sso_package(); }},
                        {"getPlatform_sso_package_revision_id", [](const D& d) { return d.getPlatform_sso_package_revision_id(); }},
                    });
}

TEST(SettingsRecordFixtures, OrganizationInfo)
{
    using O = OrganizationInfo;
    // The map goes in through the constructor and comes back through the free toVariant, so
    // accessors and stored keys are checked against the same server object.
    checkSection<O>(QStringLiteral("OrganizationInfo"), [](const QVariantMap& m) { return O(m); },
                    [](const O& o) { return toVariant(o).toMap(); },
                    {
                        {"organizationName", [](const O& o) { return QVariant(o.organizationName()); }},
                        {"organizationAddress", [](const O& o) { return QVariant(o.organizationAddress()); }},
                        {"organizationPhone", [](const O& o) { return QVariant(o.organizationPhone()); }},
                        {"organizationEmail", [](const O& o) { return QVariant(o.organizationEmail()); }},
                        {"organizationMagic", [](const O& o) { return QVariant(o.organizationMagic()); }},
                        {"organizationLostModeMessage", [](const O& o) { return QVariant(o.organizationLostModeMessage()); }},
                        {"organizationLostModeFootnote", [](const O& o) { return QVariant(o.organizationLostModeFootnote()); }},
                        {"organizationShortName", [](const O& o) { return QVariant(o.organizationShortName()); }},
                    });
}

TEST(SettingsRecordFixtures, ReportScheduleDefinitionAndAttributes)
{
    using S = ScheduleData;
    // Making a schedule from a map fills each absent field with "*". A server object that lacks a
    // field therefore does not come back unchanged, and its section needs a "sent" object.
    checkSection<S>(QStringLiteral("ScheduleData"), S::fromVariant, &S::toVariant,
                    {
                        {"minute", [](const S& s) { return QVariant(s.minute()); }},
                        {"hour", [](const S& s) { return QVariant(s.hour()); }},
                        {"day", [](const S& s) { return QVariant(s.day()); }},
                        {"dayOfWeek", [](const S& s) { return QVariant(s.dayOfWeek()); }},
                        {"month", [](const S& s) { return QVariant(s.month()); }},
                        {"year", [](const S& s) { return QVariant(s.year()); }},
                    });

    using R = ReportDefinition;
    // Results that are not plain JSON values are reduced first: the type to its number, the
    // schedule to its map and the user to the user name.
    checkSection<R>(QStringLiteral("ReportDefinition"),
                    [](const QVariantMap& m) {
                        R definition;
                        definition.initFromVariant(m);
                        return definition;
                    },
                    recordMap<R>,
                    {
                        {"getType", [](const R& r) { return QVariant(int(r.getType())); }},
                        {"getSchedule", [](const R& r) { return QVariant(r.getSchedule().toVariant()); }},
                        {"getAddressees", [](const R& r) { return QVariant(r.getAddressees()); }},
                        {"getSubject", [](const R& r) { return QVariant(r.getSubject()); }},
                        {"getHeader", [](const R& r) { return QVariant(r.getHeader()); }},
                        {"getQueryId", [](const R& r) { return QVariant(r.getQueryId()); }},
                        {"getAttributes", [](const R& r) { return QVariant(r.getAttributes()); }},
                        {"getUser", [](const R& r) { return QVariant(r.getUser().getUsername()); }},
                    });

    using A = ReportAttributes;
    checkSection<A>(QStringLiteral("ReportAttributes"), [](const QVariantMap& m) { return A(m); }, &A::toVariant,
                    {
                        {"translations", [](const A& a) {
                             // The translations are copied pair by pair into a QVariantMap, which
                             // fromVariant turns into a JSON object.
                             QVariantMap map;
                             const auto translations = a.translations();
                             for (auto it = translations.cbegin(); it != translations.cend(); ++it)
                                 map.insert(it.key(), it.value());
                             return QVariant(map);
                         }},
                        {"sortColumn", [](const A& a) { return QVariant(a.sortColumn()); }},
                        {"sortOrderAsc", [](const A& a) { return QVariant(a.sortOrderAsc()); }},
                    });
}

TEST(SettingsRecordFixtures, LDAPServerConfiguration)
{
    using L = LDAPServerConfiguration;
    // Server type, protocol and certificate check are compared as numbers, so renumbering one of
    // these enums makes this test fail even if the names stay the same.
    checkSection<L>(QStringLiteral("LDAPServerConfiguration"), L::fromVariant, &L::toVariant,
                    {
                        {"orphanChangeLimit", [](const L& l) { return QVariant(l.orphanChangeLimit()); }},
                        {"keepRemoved", [](const L& l) { return QVariant(l.keepRemoved()); }},
                        {"host", [](const L& l) { return QVariant(l.host()); }},
                        {"port", [](const L& l) { return QVariant(l.port()); }},
                        {"baseDN", [](const L& l) { return QVariant(l.baseDN()); }},
                        {"user", [](const L& l) { return QVariant(l.user()); }},
                        {"password", [](const L& l) { return QVariant(l.password()); }},
                        {"serverType", [](const L& l) { return QVariant(int(l.serverType())); }},
                        {"protocol", [](const L& l) { return QVariant(int(l.protocol())); }},
                        {"serverCertCheck", [](const L& l) { return QVariant(int(l.serverCertCheck())); }},
                    });
}

TEST(SettingsRecordFixtures, IdpUserInfo)
{
    using U = IdpUserInfo;
    // The record is read through a single accessor that gives its whole model item, so the fixture
    // lists one entry and a difference in any part of that item fails it.
    checkSection<U>(QStringLiteral("IdpUserInfo"), [](const QVariantMap& m) { return U::fromVariant(m); },
                    &U::toVariant, {{"toJsonModelItem", [](const U& u) { return u.toJsonModelItem(); }}});
}
