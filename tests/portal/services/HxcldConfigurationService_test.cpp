// The daemon's configuration as the portal reads it: "hxcld.plist" in XML and binary form (made
// by plistlib), each key's default, values of the wrong kind, broken files, the INI variant and
// the watch that follows the file.
#include "portal/src/services/HxcldConfigurationServiceIni.h"
#include "portal/src/services/HxcldConfigurationServicePList.h"

#include "support/LogCapture.h"
#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kPlist = QStringLiteral("/usr/local/etc/hxcld.plist");

void writePlist(const char* form, const QJsonValue& top)
{
    QDir().mkpath(portaltest::rootPath("/usr/local/etc"));
    const QByteArray json = top.isObject() ? QJsonDocument(top.toObject()).toJson() : QJsonDocument(top.toArray()).toJson();
    QByteArray err;
    ASSERT_EQ(portaltest::runPython({portaltest::testdata("make_plist.py"), form, portaltest::rootPath(kPlist)}, nullptr,
                                    &err, json),
              0)
        << err.toStdString();
}

QJsonObject everyKey()
{
    return QJsonObject{{"server", "hx.example.invalid"}, {"kioskPort", 21020},   {"monitorPort", 21010},
                       {"primaryPort", 21015},          {"debugLevel", 99},      {"fileCheckInterval", 3600},
                       {"tickleInterval", 60},          {"dravik1", "r1.example.invalid"}, {"dravik1Port", 20030},
                       {"dravik2", "r2.example.invalid"}, {"dravik2Port", 20031}, {"dravik3", "r3.example.invalid"},
                       {"dravik3Port", 20032},          {"dravik4", "r4.example.invalid"}, {"dravik4Port", 20033},
                       {"dravik5", "r5.example.invalid"}, {"dravik5Port", 20034}, {"unrelated", true}};
}

HxcldAppConfiguration everyKeyRecord()
{
    HxcldAppConfiguration c;
    c.server = "hx.example.invalid";
    c.kioskPort = 21020;
    c.monitorPort = 21010;
    c.primaryPort = 21015;
    c.debugLevel = 99;
    c.fileCheckInterval = 3600;
    c.tickleInterval = 60;
    for (int i = 0; i < 5; ++i)
        c.draviks[i] = DravikConfig{QStringLiteral("r%1.example.invalid").arg(i + 1), 20030 + i};
    return c;
}

HxcldAppConfiguration read()
{
    HxcldConfigurationServicePList service;
    return service.getConfiguration();
}

TEST(HxcldConfiguration, XmlAndBinaryGiveTheSameRecord)
{
    writePlist("xml", everyKey());
    const HxcldAppConfiguration fromXml = read();
    writePlist("binary", everyKey());
    ASSERT_TRUE(portaltest::readFile(portaltest::rootPath(kPlist)).startsWith("bplist"));
    const HxcldAppConfiguration fromBinary = read();
    EXPECT_EQ(fromXml, everyKeyRecord()) << fromXml.toString().toStdString();
    EXPECT_EQ(fromBinary, everyKeyRecord()) << fromBinary.toString().toStdString();
}

TEST(HxcldConfiguration, EachMissingKeyGivesItsDefault)
{
    const HxcldAppConfiguration defaults;
    EXPECT_EQ(defaults.server, "no.server.set");
    EXPECT_EQ(defaults.kioskPort, 20020);
    EXPECT_EQ(defaults.draviks.size(), 5);
    EXPECT_FALSE(defaults.draviks[0].isSet());

    for (const char* form : {"xml", "binary"}) {
        for (const QString& key : everyKey().keys()) {
            if (key == "unrelated")
                continue;
            SCOPED_TRACE(std::string(form) + " without " + key.toStdString());
            QJsonObject values = everyKey();
            values.remove(key);
            writePlist(form, values);
            HxcldAppConfiguration expected = everyKeyRecord();
            const HxcldAppConfiguration defaults;
            if (key == "server") expected.server = defaults.server;
            else if (key == "kioskPort") expected.kioskPort = defaults.kioskPort;
            else if (key == "monitorPort") expected.monitorPort = defaults.monitorPort;
            else if (key == "primaryPort") expected.primaryPort = defaults.primaryPort;
            else if (key == "debugLevel") expected.debugLevel = defaults.debugLevel;
            else if (key == "fileCheckInterval") expected.fileCheckInterval = defaults.fileCheckInterval;
            else if (key == "tickleInterval") expected.tickleInterval = defaults.tickleInterval;
            else {
                const int n = key.mid(6, 1).toInt() - 1;
                if (key.endsWith("Port"))
                    expected.draviks[n].port = 0;
                else
                    expected.draviks[n].host = DravikConfig::kUnsetHost;
            }
            EXPECT_EQ(read(), expected);
        }
    }
}

TEST(HxcldConfiguration, EmptyDictionaryIsAllDefaults)
{
    writePlist("binary", QJsonObject());
    EXPECT_EQ(read(), HxcldAppConfiguration());
}

TEST(HxcldConfiguration, WrongKindWarnsAndUsesTheDefault)
{
    portaltest::LogCapture log(10);
    QJsonObject values = everyKey();
    values.insert("kioskPort", "20021");
    values.insert("dravik2", 42);
    values.insert("tickleInterval", true);
    writePlist("xml", values);
    const HxcldAppConfiguration c = read();
    EXPECT_EQ(c.kioskPort, 20020);
    EXPECT_EQ(c.draviks[1].host, DravikConfig::kUnsetHost);
    EXPECT_EQ(c.tickleInterval, 120);
    EXPECT_EQ(c.primaryPort, 21015);   // the others still count
    EXPECT_TRUE(log.contains("WARNING Kiosk - expected the key \"kioskPort\" to be an integer"));
    EXPECT_TRUE(log.contains("WARNING Kiosk - expected the key \"dravik2\" to be a string"));
    EXPECT_TRUE(log.contains("WARNING Kiosk - expected the key \"tickleInterval\" to be an integer"));
}

TEST(HxcldConfiguration, RelayWithoutPortIsSetWithPortZero)
{
    writePlist("xml", QJsonObject{{"dravik3", "relay.example.invalid"}});
    const HxcldAppConfiguration c = read();
    EXPECT_TRUE(c.draviks[2].isSet());
    EXPECT_EQ(c.draviks[2].port, 0);
    EXPECT_FALSE(c.draviks[0].isSet());
}

TEST(HxcldConfiguration, BrokenFilesGiveTheDefaults)
{
    struct Row {
        const char* name;
        QByteArray bytes;   // empty: no file at all
        const char* error;
    };
    const Row rows[] = {
        {"missing", {}, "ConfigReaderException: Failed to read configuration file at "},
        {"malformed xml", "<?xml version=\"1.0\"?><plist><dict><key>kioskPort</key><integer>1</dict></plist>",
         "ConfigReaderException: Failed to parse configuration file: "},
        {"not a plist", "hello", "ConfigReaderException: Failed to parse configuration file: "},
        {"latin-1 text", "<?xml version=\"1.0\"?><plist><dict><key>server</key><string>\xe9t\xe9</string></dict></plist>",
         "ConfigReaderException: Expected configuration file to be in UTF-8: "},
        {"broken binary", QByteArray("bplist00") + QByteArray(40, '\x7f'),
         "ConfigReaderException: Failed to parse configuration file: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(portaltest::rootPath(kPlist));
        if (!row.bytes.isEmpty())
            portaltest::writeFile(portaltest::rootPath(kPlist), row.bytes);
        portaltest::LogCapture log(10);
        EXPECT_EQ(read(), HxcldAppConfiguration());
        EXPECT_TRUE(log.contains("SEVERE Kiosk - [config] failed to load configuration, falling back to defaults\n### "
                                 + QString(row.error)))
            << log.lines().join("\n").toStdString();
    }
}

TEST(HxcldConfiguration, TopLevelMustBeADictionary)
{
    portaltest::LogCapture log(10);
    writePlist("binary", QJsonArray{QJsonObject{{"kioskPort", 1}}});
    EXPECT_EQ(read(), HxcldAppConfiguration());
    writePlist("xml", QJsonArray{QJsonObject{{"kioskPort", 1}}});
    EXPECT_EQ(read(), HxcldAppConfiguration());
    EXPECT_EQ(log.count("### ConfigReaderException: Expected configuration file to contain key-value pairs"), 2);
}

TEST(HxcldConfiguration, ReadsAnewOnEveryCall)
{
    HxcldConfigurationServicePList service;
    writePlist("xml", QJsonObject{{"kioskPort", 1234}});
    EXPECT_EQ(service.getConfiguration().kioskPort, 1234);
    writePlist("xml", QJsonObject{{"kioskPort", 4321}});
    EXPECT_EQ(service.getConfiguration().kioskPort, 4321);
}

TEST(HxcldConfiguration, IniSectionsAndFileChoice)
{
    struct Row {
        const char* name;
        QByteArray text;
        qint64 kioskPort;
    };
    const Row rows[] = {
        {"lower-case section", "[general]\nkioskPort = 20030\n", 20020},
        {"General", "[Other]\nkioskPort=1\n[General]\n  kioskPort = 20030  \n", 20030},
        {"before any section", "kioskPort = 20030\n[Other]\nkioskPort = 1\n", 20030},
        {"later key wins", "[General]\nkioskPort=1\nkioskPort=20030\nnot a key\n", 20030},
    };
    for (const Row& row : rows) {
        portaltest::writeFile(portaltest::rootPath("/etc/xdg/Halvex/Tobrel.conf"), row.text);
        HxcldConfigurationServiceIni service;
        EXPECT_EQ(service.getConfiguration().kioskPort, row.kioskPort) << row.name;
    }
    EXPECT_EQ(HxcldConfigurationServiceIni::filePath(), portaltest::rootPath("/etc/xdg/Halvex/Tobrel.conf"));
    portaltest::writeFile(portaltest::rootPath("/usr/local/etc/hxcld.conf"), "[General]\nserver = s.example.invalid\nkioskPort = x\n");
    EXPECT_EQ(HxcldConfigurationServiceIni::filePath(), portaltest::rootPath("/usr/local/etc/hxcld.conf"));
    portaltest::LogCapture log(10);
    HxcldConfigurationServiceIni service;
    const HxcldAppConfiguration c = service.getConfiguration();
    EXPECT_EQ(c.server, "s.example.invalid");
    EXPECT_EQ(c.kioskPort, 20020);
    EXPECT_TRUE(log.contains("WARNING Kiosk - [config] expected the key \"kioskPort\" to be an integer"));
}

TEST(HxcldConfiguration, WatchDeliversAfterEveryChangeOfTheFile)
{
    writePlist("xml", QJsonObject{{"debugLevel", 5}});
    HxcldConfigurationServicePList service;
    auto watch = service.onUpdate();
    ASSERT_TRUE(watch);
    QList<HxcldAppConfiguration> seen;
    QObject::connect(watch.get(), &ConfigurationWatch::updated, [&](const HxcldAppConfiguration& c) { seen.append(c); });

    // Another file in the folder is no event for the configuration.
    portaltest::writeFile(portaltest::rootPath("/usr/local/etc/other.plist"), "x");
    writePlist("binary", QJsonObject{{"debugLevel", 101}});
    ASSERT_TRUE(portaltest::waitUntil([&] { return !seen.isEmpty() && seen.last().debugLevel == 101; }));
    QFile::remove(portaltest::rootPath(kPlist));
    ASSERT_TRUE(portaltest::waitUntil([&] { return seen.last() == HxcldAppConfiguration(); }));
    // Replaced by a rename, as the daemon writes it.
    writePlist("xml", QJsonObject{{"debugLevel", 7}});
    const QString fresh = portaltest::rootPath("/usr/local/etc/hxcld.plist.new");
    QFile::rename(portaltest::rootPath(kPlist), fresh);
    ASSERT_TRUE(portaltest::waitUntil([&] { return seen.last() == HxcldAppConfiguration(); }));
    ASSERT_TRUE(QFile::rename(fresh, portaltest::rootPath(kPlist)));
    ASSERT_TRUE(portaltest::waitUntil([&] { return seen.last().debugLevel == 7; }));
}

TEST(HxcldConfiguration, NoWatchWithoutTheFolder)
{
    portaltest::LogCapture log(101);
    HxcldConfigurationServicePList service;
    EXPECT_FALSE(service.onUpdate());
    EXPECT_TRUE(log.contains("FINEST Kiosk - config directory does not exist; not tracking config changes"));
}

} // namespace
