// The owner of an edit lock as the server writes it on the bus and in its list: "user_id" as a
// JSON number or as decimal text. Only an exact, positive integer names a user; anything else
// is no user, so it can never make an object look locked.
#include "admin/RestrictionOperation.h"
#include "admin/RestrictionUser.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

RestrictionUser ownerOf(const QByteArray& userIdJson)
{
    const QByteArray text = "{\"user_id\": " + userIdJson + ", \"session_key_hash\": \"h\"}";
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.constData();
    return RestrictionUser(document.object());
}

} // namespace

TEST(RestrictionUser, UserIdIsReadExactlyOrNotAtAll)
{
    const struct {
        const char* json;
        std::uint64_t id;
    } rows[] = {
        {"7", 7},
        {"\"15\"", 15},
        {"1e3", 1000},
        {"7.0", 7},
        // Above 2^53 a double no longer holds every integer.
        {"9007199254740993", 9007199254740993ull},
        {"\"9007199254740993\"", 9007199254740993ull},
        {"9223372036854775807", 9223372036854775807ull},
        {"0", 0},
        {"-1", 0},
        {"\"-1\"", 0},
        {"-0.5", 0},
        {"7.5", 0},
        {"1e300", 0},
        {"9223372036854775808", 0},
        {"18446744073709551615", 0},
        {"\"abc\"", 0},
        {"\"\"", 0},
        {"\"7.5\"", 0},
        {"true", 0},
        {"null", 0},
        {"[7]", 0},
        {"{\"id\": 7}", 0},
    };
    for (const auto& row : rows) {
        const RestrictionUser owner = ownerOf(row.json);
        EXPECT_EQ(owner.get_user_id(), row.id) << row.json;
        EXPECT_EQ(owner.isValid(), row.id != 0) << row.json;
    }
    EXPECT_EQ(RestrictionUser().get_user_id(), 0u) << "absent";
}

TEST(RestrictionUser, AnOwnerThatIsNoUserLocksNothing)
{
    for (const char* userId : {"-1", "\"-1\"", "2.5", "1e300"}) {
        const QByteArray text = QByteArray("{\"resource\": \"device:12\", \"owner\": {\"user_id\": ") + userId + "}}";
        const RestrictionOperation op(QJsonDocument::fromJson(text).object());
        EXPECT_TRUE(op.has_owner()) << userId;
        EXPECT_FALSE(op.isLocked()) << userId;
    }
}
