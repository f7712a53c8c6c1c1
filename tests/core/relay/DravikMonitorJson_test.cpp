// A relay's status and preference documents as JSON, and the check of preference changes.
#include "core/relay/DravikMonitorJson.h"

#include "core/foundation/MiniXml.h"

#include "support/Peer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

QByteArray preferences()
{
    QByteArray doc;
    miniXMLCreate(&doc);
    miniXMLAddcString(&doc, "dravikName", QByteArray("Relay Nord \xC3\xA9"));
    miniXMLAddUint16(&doc, "HXServerPort", 443);
    miniXMLAddUint32(&doc, "maxFiles", 4000000000u);
    miniXMLAddUint64(&doc, "statsInterval", 600);
    miniXMLEndCreation(&doc);
    return doc;
}

QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(DravikMonitorJson, PreferencesToJsonTakesWhatIsThere)
{
    const QJsonObject json = DravikMonitorJson::preferencesToJson(preferences());
    EXPECT_EQ(json.value(QStringLiteral("dravikName")).toString(), QStringLiteral("Relay Nord \u00E9"));
    EXPECT_EQ(json.value(QStringLiteral("HXServerPort")).toInt(), 443);
    EXPECT_EQ(json.value(QStringLiteral("maxFiles")).toDouble(), 4000000000.0);
    EXPECT_EQ(json.value(QStringLiteral("statsInterval")).toInt(), 600);
    EXPECT_FALSE(json.contains(QStringLiteral("dravikPort")));
    EXPECT_EQ(json.size(), 4);

    const QJsonObject settable = DravikMonitorJson::settablePreferencesToJson(preferences());
    EXPECT_FALSE(settable.contains(QStringLiteral("HXServerPort")));
    EXPECT_TRUE(settable.contains(QStringLiteral("dravikName")));
}

TEST(DravikMonitorJson, PreferencesSurviveARoundTrip)
{
    const QJsonObject json = DravikMonitorJson::preferencesToJson(preferences());
    const QByteArray back = DravikMonitorJson::preferencesFromJson(json);
    EXPECT_EQ(DravikMonitorJson::preferencesToJson(back), json);
    quint16 port = 0;
    EXPECT_EQ(miniXMLGetUint16(&back, "HXServerPort", &port), 0) << "the kind of each entry is kept";
    EXPECT_EQ(port, 443);
}

TEST(DravikMonitorJson, VersionsTravelAsDottedText)
{
    QByteArray doc;
    miniXMLCreate(&doc);
    miniXMLAddUint32(&doc, "dravikVersion", 0x01020300u);
    miniXMLAddUnicodeString(&doc, "dravikRevision", QStringLiteral("r\u00E9v 7"));
    miniXMLEndCreation(&doc);
    const QJsonObject json = DravikMonitorJson::statusToJson(doc);
    EXPECT_EQ(json.value(QStringLiteral("dravikVersion")).toString(), QStringLiteral("1.2.3"));
    EXPECT_EQ(json.value(QStringLiteral("dravikRevision")).toString(), QStringLiteral("r\u00E9v 7"));

    struct Row {
        const char* text;
        quint32 value;
    };
    const Row rows[] = {{"1.2.3", 0x01020300u}, {"1.2.3.4", 0x01020300u}, {"1.2", 0x01020000u},
                        {"300.1.x", 0x2C010000u}, {"", 0u}};
    for (const Row& row : rows) {
        const QByteArray written = DravikMonitorJson::statusFromJson(
            QJsonObject{{QStringLiteral("dravikVersion"), QString::fromLatin1(row.text)}});
        quint32 value = 1;
        ASSERT_EQ(miniXMLGetUint32(&written, "dravikVersion", &value), 0) << row.text;
        EXPECT_EQ(value, row.value) << row.text;
    }
}

TEST(DravikMonitorJson, ValidationTable)
{
    struct Row {
        const char* changes;
        QString problem;
    };
    const Row rows[] = {
        {R"({"dravikPort": 8443, "maxActiveDownloadsPct": 100, "dravikName": "Nord"})", QString()},
        {R"({"HXServerPort": 443})", QStringLiteral("'HXServerPort' cannot be changed through the Halvex Server")},
        {R"({"dravikPort": 1023})", QStringLiteral("'dravikPort' must be an integer between 1024 and 65535")},
        {R"({"dravikPort": 80.5})", QStringLiteral("'dravikPort' must be an integer between 1024 and 65535")},
        {R"({"maxActiveDownloadsPct": 101})",
         QStringLiteral("'maxActiveDownloadsPct' must be an integer between 0 and 100")},
        {R"({"debugLevel": "10"})", QStringLiteral("'debugLevel' must be an integer between 0 and 65535")},
        {R"({"maxFiles": -1})", QStringLiteral("'maxFiles' must be an integer between 0 and 4294967295")},
        {R"({"statsInterval": 1e300})",
         QStringLiteral("'statsInterval' must be an integer between 0 and 9223372036854775808")},
        {R"({"dravikName": "a<b"})", QStringLiteral("'dravikName' must be a string without '<' or '>'")},
        {R"({"dravikLocation": 5})", QStringLiteral("'dravikLocation' must be a string without '<' or '>'")},
        {R"({"noSuchPreference": "<>"})", QString()},
        // Key order decides which problem is named first.
        {R"({"server1Port": 70000, "HXServerAddr": "x"})",
         QStringLiteral("'HXServerAddr' cannot be changed through the Halvex Server")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DravikMonitorJson::validatePreferences(object(row.changes)), row.problem) << row.changes;
}

TEST(DravikMonitorJson, StatusJsonReadsBackInPython)
{
    QByteArray doc;
    miniXMLCreate(&doc);
    miniXMLAddUint64(&doc, "numFilesServed", 12);
    miniXMLAddUint64(&doc, "numKBServed", 9007199254740993ull);
    miniXMLAddUint32(&doc, "serverRejectedSslConnectionCount", 3);
    miniXMLAddUint32(&doc, "dravikVersion", 0x07010200u);
    miniXMLEndCreation(&doc);
    const QString path = hxtest::writeTempFile(
        QStringLiteral("status.json"), QJsonDocument(DravikMonitorJson::statusToJson(doc)).toJson());
    QByteArray out;
    QByteArray err;
    const int code = hxtest::runProgram(
        QStringLiteral(HX_PYTHON3),
        {QStringLiteral("-c"),
         QStringLiteral("import json,sys; d=json.load(open(sys.argv[1])); "
                        "print(d['numFilesServed'], d['serverRejectedSslConnectionCount'], d['dravikVersion'], "
                        "type(d['numKBServed']).__name__, len(d))"),
         path},
        &out, &err);
    ASSERT_EQ(code, 0) << err.toStdString();
    EXPECT_EQ(out.trimmed(), QByteArray("12 3 7.1.2 int 4"));
}
