// A record read from the server's JSON gives that JSON back unchanged: right after fromVariant,
// and after every key went through its typed getter and setter. A key whose accessors store
// another form than the one the server sends (a nullable text stored as an empty string, a
// date-time or enum written differently, a nested record that loses unknown keys) shows here.

#include "RecordRoundTrip.h"

#include "support/TestRoot.h"

#include "support/QtPrinters.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject fixtureFor(const char* className)
{
    const QString component = QString::fromLatin1(className).mid(3);
    QFile file(hxtest::testDataPath(QStringLiteral("model/testdata/records/") + component + QStringLiteral(".json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << component.toStdString();
    return document.object();
}

} // namespace

TEST_P(RecordRoundTrip, FromVariantAndBackKeepsTheServerObject)
{
    const QJsonObject original = fixtureFor(GetParam().className);
    ASSERT_FALSE(original.isEmpty()) << "no fixture";
    const QVariantMap map = original.toVariantMap();
    EXPECT_EQ(QJsonObject::fromVariantMap(GetParam().adopt(map)), original);
}

TEST_P(RecordRoundTrip, StoringEveryKeyAgainKeepsTheServerObject)
{
    // The fixtures' hashes are those of their own values, so a refreshed hash is the same one.
    const QJsonObject original = fixtureFor(GetParam().className);
    ASSERT_FALSE(original.isEmpty()) << "no fixture";
    const QVariantMap map = original.toVariantMap();
    const QJsonObject stored = QJsonObject::fromVariantMap(GetParam().storeAgain(map));
    for (auto it = original.begin(); it != original.end(); ++it)
        EXPECT_EQ(stored.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(stored.keys(), original.keys());
    EXPECT_EQ(QJsonObject::fromVariantMap(map), original) << "the caller's map is left as it was";
}

TEST_P(RecordRoundTrip, NullTestsTellAbsentAndNullFromEveryValue)
{
    const QJsonObject original = fixtureFor(GetParam().className);
    ASSERT_FALSE(original.isEmpty()) << "no fixture";
    const QMap<QString, bool> seen = GetParam().presence(original.toVariantMap());
    QVariantMap allNull;
    for (auto it = seen.begin(); it != seen.end(); ++it) {
        const QJsonValue sent = original.value(it.key());
        // The fixtures hold every key: false, 0, "" and empty lists are values too.
        ASSERT_FALSE(sent.isUndefined()) << it.key().toStdString();
        EXPECT_EQ(it.value(), !sent.isNull()) << it.key().toStdString();
        allNull.insert(it.key(), QVariant::fromValue(nullptr));
    }
    for (auto [key, present] : GetParam().presence(allNull).asKeyValueRange())
        EXPECT_FALSE(present) << key.toStdString() << " is a JSON null";
    for (auto [key, present] : GetParam().presence(QVariantMap()).asKeyValueRange())
        EXPECT_FALSE(present) << key.toStdString() << " is absent";
}
