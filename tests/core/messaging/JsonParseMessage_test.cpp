/*
 * Holds jsonParseMessage to the same result as Message::jsonObject: the object in the payload, or
 * an empty object when the payload is anything else.
 */
#include "core/foundation/JsonHelpers.h"
#include "core/messaging/Message.h"

#include <gtest/gtest.h>

TEST(JsonParseMessage, PayloadObjectOrEmpty)
{
    struct Case {
        const char* name;
        QByteArray payload;
        // Counts top-level keys: the first case has a and b, so 2, and the nested c is not
        // counted.
        int keys;
    };
    const std::vector<Case> cases = {
        {"object", R"({"a":1,"b":{"c":[1,2]}})", 2},
        {"array", "[1,2]", 0},
        {"bare string", "\"x\"", 0},
        {"no json", "not json", 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        const msg::Message message(QByteArrayLiteral("client.test"), c.payload);
        const QJsonObject object = jsonParseMessage(message);
        EXPECT_EQ(object.size(), c.keys) << c.name;
        EXPECT_EQ(object, message.jsonObject()) << c.name;
    }
    const QJsonObject object = jsonParseMessage(msg::Message(QByteArrayLiteral("s"), R"({"a":1})"));
    EXPECT_EQ(object.value(QStringLiteral("a")).toInt(), 1);
}
