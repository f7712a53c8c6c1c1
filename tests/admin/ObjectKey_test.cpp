// Object keys: their restriction resource texts and stream form, the parse of a resource text,
// which locks hold back model updates, and their ordering.

#include "admin/ObjectKey.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QMap>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

std::string streamed(const ObjectKey& key)
{
    QString text;
    QTextStream stream(&text);
    stream << key;
    stream.flush();
    return text.toStdString();
}

} // namespace

TEST(ObjectKey, ResourceTextAndStreamForm)
{
    const struct {
        ObjectKey key;
        const char* resource;
        const char* stream;
    } cases[] = {
        {{1, 42}, "device:42", "device:42"},
        {{11, 0}, "fileset_revision:0", "fileset_revision:0"},
        {{5, virtualObjectId(-8)}, "model_revert", "virtual:model_revert"},
        {{5, virtualObjectId(-1)}, "devices_view", "virtual:devices_view"},
        {{5, virtualObjectId(-2)}, "<unknown>", "virtual:<unknown>"},
        {{5, virtualObjectId(-6)}, "<unknown>", "virtual:<unknown>"},
        {{5, 7}, "<unknown>", "virtual:<unknown>"},
        {{0, 3}, "?:3", "?:3"},
        {{3, 9}, "?:9", "?:9"},
        {{16, 1}, "?:1", "?:1"},
        {{12, 18446744073709551615ull}, "deployment:18446744073709551615", "deployment:18446744073709551615"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.key.toRestrictionResource().toStdString(), c.resource);
        EXPECT_EQ(streamed(c.key), c.stream);
    }
    EXPECT_STREQ(lockObjectIDToString(ObjectKey(1, virtualObjectId(-8))), "<unknown>");
    EXPECT_EQ(virtualObjectId(-12), 4294967284u);
}

TEST(ObjectKey, ParsesResourceTexts)
{
    const struct {
        const char* text;
        ObjectKey key;
    } cases[] = {
        {"device:42", {1, 42}},
        {"model_revert", {5, 4294967288u}},
        {"virtual:4294967288", {5, 4294967288u}},
        {"<unknown>", {5, 4294967294u}}, // the first virtual key with that text
        {"device:abc", {1, 0}},
        {"device:-1", {1, 0}},
        {"printer:7", {0, 7}},
        {"device", {0, 0}},
        {"", {0, 0}},
        {"device:7:extra", {1, 7}},
        {"?:9", {6, 9}}, // 6 is tried before 3
        {"Device:1", {0, 1}},
        {"workflow:18446744073709551615", {15, 18446744073709551615ull}},
    };
    for (const auto& c : cases) {
        const ObjectKey parsed = ObjectKey::fromRestrictionResource(c.text);
        EXPECT_EQ(parsed.type, c.key.type) << c.text;
        EXPECT_EQ(parsed.id, c.key.id) << c.text;
    }
}

TEST(ObjectKey, EveryTypedAndVirtualKeyRoundTripsThroughItsText)
{
    for (std::uint32_t type : {1u, 2u, 4u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u})
        for (std::uint64_t id : {std::uint64_t(0), std::uint64_t(99), std::uint64_t(-1)})
            EXPECT_EQ(ObjectKey::fromRestrictionResource(ObjectKey(type, id).toRestrictionResource()), ObjectKey(type, id))
                << type << ":" << id;
    for (const ObjectKey& key : virtualKeys)
        EXPECT_EQ(ObjectKey::fromRestrictionResource(key.toRestrictionResource()), key) << key.id;
}

TEST(ObjectKey, LocksThatHoldBackModelUpdates)
{
    for (std::uint32_t type : {1u, 2u, 7u, 8u, 9u, 10u, 11u, 12u})
        EXPECT_TRUE(ObjectKey(type, 3).blocksModelUpdateWhenLocked()) << type;
    for (std::uint32_t type : {0u, 3u, 4u, 6u, 13u, 14u, 15u, 16u})
        EXPECT_FALSE(ObjectKey(type, 3).blocksModelUpdateWhenLocked()) << type;
    for (int v : {-1, -3, -5, -8})
        EXPECT_TRUE(ObjectKey(5, virtualObjectId(v)).blocksModelUpdateWhenLocked()) << v;
    for (int v : {-2, -4, -6, -7, -9, -10, -11, -12})
        EXPECT_FALSE(ObjectKey(5, virtualObjectId(v)).blocksModelUpdateWhenLocked()) << v;
}

TEST(ObjectKey, OrdersByTypeThenIdAndReadsTheMessage)
{
    EXPECT_TRUE(ObjectKey(1, 999) < ObjectKey(2, 0));
    EXPECT_TRUE(ObjectKey(5, 1) < ObjectKey(5, 4294967295u));
    EXPECT_FALSE(ObjectKey(5, 1) < ObjectKey(5, 1));
    QMap<ObjectKey, int> map{{ObjectKey(7, 2), 2}, {ObjectKey(1, 5), 1}, {ObjectKey(7, 1), 3}};
    EXPECT_EQ(map.keys(), (QList<ObjectKey>{ObjectKey(1, 5), ObjectKey(7, 1), ObjectKey(7, 2)}));

    gpb_server::ObjectKey message;
    message.set_objecttype(9);
    message.set_objectid(1234567890123ull);
    EXPECT_EQ(ObjectKey(message), ObjectKey(9, 1234567890123ull));
    EXPECT_EQ(ObjectKey(), ObjectKey(0, 0));
}
