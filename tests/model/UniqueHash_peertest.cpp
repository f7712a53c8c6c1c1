// "unique_hash" against the md5sum command: for each record the text that the hash covers is
// written out here by hand, digested by md5sum and compared with what the record stored.

#include "model/HXIAppleCertificate.h"
#include "model/HXIAppleMedia.h"
#include "model/HXIAppleProfile.h"
#include "model/HXIApplication.h"
#include "model/HXIFileset.h"
#include "model/HXIFont.h"
#include "model/HXIIOSClient.h"
#include "model/HXIIOSUser.h"
#include "model/HXIOperatingSystem.h"
#include "model/HXIPolicy.h"
#include "model/HXIUpdate.h"
#include "model/HXIWindowsUpdate.h"

#include "support/Peer.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <functional>
#include <vector>

namespace {

// Checks the "unique_hash" entry that records keep in their map while their values are set. Each
// case pairs a function that builds a record with the text its hash should cover; the one
// parameterised test digests that text with md5sum, runs the function and expects "2-" followed by
// the digest. In the text a '|' stands before each hashed value, in an order fixed per record
// type, and an unset value leaves its bar behind. Values set in a case but absent from its text
// show which keys the hash leaves out.
struct HashCase {
    const char* name;
    // Returns the bare map, so that records of unrelated types fit in one table.
    std::function<QVariantMap()> build;
    QString hashedText;
};

// With no file argument md5sum reads its standard input, which receives the text as UTF-8. It
// prints the digest, then spaces and a dash, so the part before the first space is the digest. A
// failed run gives an empty array, which the caller's size check reports.
QByteArray md5sumOf(const QString& text)
{
    QByteArray out;
    const int code = hxtest::runProgram(QStringLiteral("md5sum"), {}, &out, nullptr, 30000, text.toUtf8());
    if (code != 0)
        return {};
    return out.left(out.indexOf(' '));
}

// Called while GoogleTest registers the tests. The lambdas capture nothing, so they stay usable
// after this function returns, and each record is built later, inside its own test.
std::vector<HashCase> hashCases()
{
    return {
        {"application without short version",
         [] {
             HXIApplication app;
             app.setName(QStringLiteral("Safari"));
             app.setVendor(QStringLiteral("Apple"));
             // No short version is set, so in the text two bars stand between 17.4.1 and the path.
             app.setVersion(QStringLiteral("17.4.1"));
             app.setPath(QStringLiteral("/Applications/Safari.app"));
             app.setProduct_id(QStringLiteral("com.apple.Safari"));
             // The size does not appear in the text: changing it must leave the hash as it is.
             app.setInstall_size(104857600);
             return app.m_data;
         },
         QStringLiteral("|Safari|Apple|17.4.1||/Applications/Safari.app|com.apple.Safari")},
        {"application real held as a whole number",
         [] {
             HXIApplication app;
             app.setName(QStringLiteral("Numbers"));
             // insert() called on the record refreshes the hash just as a setter does, otherwise
             // neither number would be in the text. The real 14.0 is hashed as "14", without a
             // decimal point, and -3 keeps its sign.
             app.insert(QStringLiteral("version"), 14.0);
             app.insert(QStringLiteral("short_version"), qint64(-3));
             return app.m_data;
         },
         QStringLiteral("|Numbers||14|-3||")},
        {"application with text outside ASCII",
         [] {
             HXIApplication app;
             // The two characters take two and three bytes in UTF-8. md5sumOf() encodes its text
             // that way, so the digests agree only if the record hashes UTF-8 as well.
             app.setName(QStringLiteral("Caf\u00e9 \u2713"));
             return app.m_data;
         },
         QStringLiteral("|Caf\u00e9 \u2713|||||")},
        {"fileset as the catalog builds it",
         [] {
             // Of the seven values set here just the revision id and the version are hashed. Two
             // filesets that differ in name, id or date but share those two get the same hash.
             HXIFileset fileset;
             fileset.setFileset_id(12);
             fileset.setRevision_id(345);
             fileset.setInstall_date(QDateTime::fromSecsSinceEpoch(1714557600, Qt::UTC));
             fileset.setInstall_size(2048);
             fileset.setKiosk(true);
             fileset.setName(QStringLiteral("Office"));
             fileset.setVersion(7);
             return fileset.m_data;
         },
         QStringLiteral("|345|7")},
        {"font without vendor",
         [] {
             HXIFont font;
             font.setPath(QStringLiteral("/System/Library/Fonts/Helvetica.ttc"));
             font.setValid(true);
             font.setEnabled(true);
             // The kind is set before name and family but comes third in the text: the field order
             // belongs to the record type, not to the order of the calls. Path, valid and enabled
             // are left out.
             font.setKind(QStringLiteral("TrueType font"));
             font.setName(QStringLiteral("Helvetica.ttc"));
             font.setFamily(QStringLiteral("Helvetica"));
             font.setVersion(QStringLiteral("17.0d1e1"));
             return font.m_data;
         },
         QStringLiteral("|Helvetica.ttc|Helvetica|TrueType font||17.0d1e1")},
        {"operating system with a null supplemental build",
         [] {
             HXIOperatingSystem os;
             os.setVersion(QStringLiteral("14.4.1"));
             os.setBuild(QStringLiteral("23E224"));
             // The hash covers the text form of the type, "OSX", and not the enumerator's name or
             // number.
             os.setType(HXIOperatingSystem::EType::MacOS);
             os.setName(QStringLiteral("macOS Sonoma"));
             os.setEdition(QStringLiteral("Desktop"));
             // A null string counts as an empty field, the same as a value that was never set.
             os.setSupplemental_build_version(QString());
             return os.m_data;
         },
         QStringLiteral("|macOS Sonoma|OSX|14.4.1|23E224|Desktop||")},
        {"policy with only its payload",
         [] {
             HXIPolicy policy;
             // The payload too is hashed as text. The empty field before it remains although no
             // value was set for it.
             policy.setPayload(HXIPolicy::EPayload::SoftwareUpdatePolicy);
             policy.setIs_active(true);
             return policy.m_data;
         },
         QStringLiteral("||Software Update policy")},
        {"policy type set to the sentinel",
         [] {
             HXIPolicy policy;
             policy.setPayload(HXIPolicy::EPayload::KioskPolicy);
             // Setting Invalid adds nothing to the text, which keeps the shape of the case above,
             // where the policy type was never set.
             policy.setPolicy_type(HXIPolicy::EPolicy_type::Invalid);
             return policy.m_data;
         },
         QStringLiteral("||Kiosk policy")},
        {"update and windows update",
         [] {
             HXIWindowsUpdate update;
             update.setName(QStringLiteral("KB5034441"));
             update.setPlatform(QStringLiteral("WIN"));
             update.setUpdate_id(QStringLiteral("b5e1"));
             // The article number gets no field of its own; the digits in the text belong to the
             // name. The platform, set second, is hashed last.
             update.setKb_article(QStringLiteral("5034441"));
             return update.m_data;
         },
         QStringLiteral("|KB5034441|b5e1||WIN")},
        {"certificate with flags and dates",
         [] {
             HXIAppleCertificate certificate;
             certificate.setCommon_name(QStringLiteral("Device CA"));
             // A flag set to false is written out as "false", so it hashes differently from a flag
             // that was never set, which leaves an empty field.
             certificate.setIs_identity(false);
             certificate.setIs_ca(true);
             certificate.setSerial(QStringLiteral("01AF"));
             // 02:00:00.500 at two hours east of UTC is 00:00:00.500 UTC. The hash takes the time
             // in UTC without its milliseconds, hence 2024-01-01T00:00:00Z.
             certificate.setNot_valid_before(
                 QDateTime(QDate(2024, 1, 1), QTime(2, 0, 0, 500), QTimeZone(2 * 3600)));
             certificate.setUser_name(QStringLiteral("not hashed"));
             return certificate.m_data;
         },
         QStringLiteral("|Device CA|false" "||||||" "||||||" "|01AF|true||2024-01-01T00:00:00Z|")},
        {"certificate with only its common name",
         [] {
             HXIAppleCertificate certificate;
             certificate.setCommon_name(QStringLiteral("x"));
             return certificate.m_data;
         },
         QStringLiteral("|x||||||||||||||||||")},
        {"profile with one key",
         [] {
             HXIAppleProfile profile;
             profile.setPayload_identifier(QStringLiteral("a"));
             return profile.m_data;
         },
         QStringLiteral("|a|")},
        {"media with a received key that has no accessor",
         [] {
             // The value comes in with the received map and not through a setter. The hash reads
             // the map, so 42 is covered once setTitle() has refreshed it.
             HXIAppleMedia media = HXIAppleMedia::fromVariant({{QStringLiteral("itunes_media"), 42}});
             media.setTitle(QStringLiteral("Guide"));
             return media.m_data;
         },
         QStringLiteral("|42|||||Guide")},
        {"media that never received the key without accessor",
         [] {
             HXIAppleMedia media;
             media.setTitle(QStringLiteral("Guide"));
             media.setState(QStringLiteral("not hashed"));
             return media.m_data;
         },
         QStringLiteral("||||||Guide")},
        {"shared device user with only a name",
         [] {
             HXIIOSUser user;
             user.setUser_name(QStringLiteral("abc"));
             return user.m_data;
         },
         QStringLiteral("||abc")},
        {"shared device user naming the device by id",
         [] {
             HXIIOSUser user;
             // The device may be held as a bare id, which is hashed as its number.
             user.insert(QStringLiteral("iosclient"), 42);
             user.setUser_name(QStringLiteral("abc"));
             return user.m_data;
         },
         QStringLiteral("|42|abc")},
        {"shared device user after the id became a device record",
         [] {
             HXIIOSUser user;
             user.insert(QStringLiteral("iosclient"), 42.0);
             user.setUser_name(QStringLiteral("abc"));
             HXIIOSClient device;
             device.setProduct(QStringLiteral("iPad13,1"));
             // The key now holds a nested record in place of 42, and a nested record contributes
             // an empty field. The setter must refresh the hash, or the old id would stay in it.
             user.setIosclient(device);
             return user.m_data;
         },
         QStringLiteral("||abc")},
        {"shared device user changed only where the hash is not refreshed",
         [] {
             HXIIOSUser user;
             user.setUser_name(QStringLiteral("abc"));
             // Keys are case-sensitive, so this adds a second key beside user_name and leaves the
             // hashed name alone.
             user.insert(QStringLiteral("User_name"), QStringLiteral("another case"));
             user.setIs_logged_in(true);
             user.setData_quota(1024);
             // Called through the base class, insert() changes the map but not the hash, which
             // still covers "abc". This has to be the last step: a refresh after it would pick up
             // the new name.
             static_cast<HXIBaseClass&>(user).insert(QStringLiteral("user_name"), QStringLiteral("through the base"));
             return user.m_data;
         },
         QStringLiteral("||abc")},
    };
}

// GoogleTest finds this overload by the argument's namespace and shows the case name instead of
// the raw bytes of the struct.
void PrintTo(const HashCase& c, std::ostream* os)
{
    *os << c.name;
}

class UniqueHash : public testing::TestWithParam<HashCase> {};

} // namespace

TEST_P(UniqueHash, EqualsMd5sumOfTheHashedText)
{
    const HashCase& c = GetParam();
    const QByteArray digest = md5sumOf(c.hashedText);
    // An MD5 digest is 32 hex digits. Stopping here keeps a missing md5sum from looking like a
    // wrong hash.
    ASSERT_EQ(digest.size(), 32) << "md5sum did not run";
    const QVariantMap map = c.build();
    ASSERT_TRUE(map.contains(QStringLiteral("unique_hash")));
    const QVariant stored = map.value(QStringLiteral("unique_hash"));
    // toByteArray() would also convert a QString, so the stored type needs a check of its own.
    EXPECT_EQ(stored.typeId(), QMetaType::QByteArray);
    EXPECT_EQ(stored.toByteArray(), QByteArray("2-") + digest);
}

INSTANTIATE_TEST_SUITE_P(Records, UniqueHash, testing::ValuesIn(hashCases()),
                         [](const testing::TestParamInfo<HashCase>& info) {
                             // Test names may hold just letters, digits and underscores: "font
                             // without vendor" becomes font_without_vendor. Names must still
                             // differ after that, because GoogleTest rejects duplicates.
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 // isalnum() is undefined for negative values, which a plain char
                                 // can have, hence the cast.
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             }
                             return name;
                         });
