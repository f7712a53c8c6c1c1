#include "admin/HashTaggedJsonQuery.h"

#include "core/foundation/ucgid_t.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <unordered_map>
#include <unordered_set>

namespace {
quint64 textHash(const QByteArray& text)
{
    return static_cast<quint64>(qHash(text, 0));
}
} // namespace

TEST(HashTaggedJsonQuery, EmptyQueriesShareTheHashOfTheEmptyObject)
{
    const HashTaggedJsonQuery a;
    const HashTaggedJsonQuery b;
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_EQ(a.hash(), textHash("{}"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(HashTaggedJsonQuery(QVariantMap()).hash(), a.hash());
}

TEST(HashTaggedJsonQuery, HashEntryIsTakenWhenItIsANumber)
{
    const HashTaggedJsonQuery tagged(QVariantMap{{"hash", 42}, {"a", 1}});
    EXPECT_EQ(tagged.hash(), 42u);

    const HashTaggedJsonQuery text(QVariantMap{{"hash", "x"}, {"a", 1}});
    EXPECT_EQ(text.hash(), textHash(R"({"a":1,"hash":"x"})"));

    const HashTaggedJsonQuery plain(QVariantMap{{"b", QVariantList{1, "two"}}, {"a", true}});
    EXPECT_EQ(plain.hash(), textHash(R"({"a":true,"b":[1,"two"]})"));
}

TEST(HashTaggedJsonQuery, MapsDecideEqualityAndHashKeysTables)
{
    const HashTaggedJsonQuery h42(QVariantMap{{"hash", 42}, {"q", "x"}});
    const HashTaggedJsonQuery h43(QVariantMap{{"hash", 43}, {"q", "x"}});
    EXPECT_NE(h42, h43);

    // Equal maps, different stored hashes would break containers; equal maps built alike agree.
    const HashTaggedJsonQuery first(QVariantMap{{"q", "x"}, {"n", 2}});
    const HashTaggedJsonQuery second(QVariantMap{{"n", 2}, {"q", "x"}});
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::hash<HashTaggedJsonQuery>()(first), std::hash<HashTaggedJsonQuery>()(second));

    std::unordered_set<HashTaggedJsonQuery> set{first, second, h42, h43};
    EXPECT_EQ(set.size(), 3u);
    std::unordered_map<HashTaggedJsonQuery, QList<ucgid_t>> results;
    results[first] = {ucgid_t(1), ucgid_t(5)};
    EXPECT_EQ(results.at(second), (QList<ucgid_t>{ucgid_t(1), ucgid_t(5)}));
}

TEST(HashTaggedJsonQuery, MapChangesNeedUpdateHash)
{
    HashTaggedJsonQuery query(QVariantMap{{"a", 1}});
    const quint64 before = query.hash();
    query.insert(QStringLiteral("b"), 2);
    EXPECT_EQ(query.hash(), before);
    query.updateHash();
    EXPECT_EQ(query.hash(), textHash(R"({"a":1,"b":2})"));
    query.updateHashFromMap(QVariantMap{{"hash", QStringLiteral("77")}});
    EXPECT_EQ(query.hash(), 77u);
}
