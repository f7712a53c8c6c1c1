/*
 * Checks that a message keeps the fields it was given, shares its native handle between copies,
 * and reads any payload that is not a complete JSON object as an empty object.
 */
#include "core/messaging/Message.h"

#include <gtest/gtest.h>

#include <QJsonValue>

TEST(Message, FieldsAndDefaults)
{
    const msg::Message empty;
    EXPECT_TRUE(empty.subject().isEmpty());
    EXPECT_TRUE(empty.payload().isEmpty());
    EXPECT_FALSE(empty.nativeHandle());
    EXPECT_EQ(empty.senderId(), ucgid_t(0));

    auto handle = std::make_shared<int>(3);
    const msg::Message m("client.1.status", "{}", handle, ucgid_t(77));
    EXPECT_EQ(m.subject(), "client.1.status");
    EXPECT_EQ(m.payload(), "{}");
    EXPECT_EQ(m.nativeHandle().get(), handle.get());
    EXPECT_EQ(m.senderId(), ucgid_t(77));

    const msg::Message copy = m;
    EXPECT_EQ(copy.nativeHandle().get(), handle.get());
    // Three owners: the local handle, m and copy. Copying a message adds an owner to the native
    // object and does not duplicate it.
    EXPECT_EQ(handle.use_count(), 3);
}

TEST(Message, JsonObjectOfThePayload)
{
    struct Case {
        const char* name;
        QByteArray payload;
        QJsonObject expected;
    };
    const Case cases[] = {
        {"object", R"({"a":1,"b":{"c":"d"}})", QJsonObject{{"a", 1}, {"b", QJsonObject{{"c", "d"}}}}},
        {"array", "[1,2]", QJsonObject()},
        {"not json", "hello", QJsonObject()},
        {"truncated", R"({"a":)", QJsonObject()},
        {"empty", "", QJsonObject()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(msg::Message("s", c.payload).jsonObject(), c.expected) << c.name;
}
