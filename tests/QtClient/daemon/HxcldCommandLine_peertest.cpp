// hxcld's command line as a user meets it: the built program run as a separate process, its
// standard output, standard error, exit code and the files it leaves. Commands that touch no
// file run the installed-layout hxcld itself; the others run hxcld_rooted, the same entry with
// the system root moved to the test's folder.
#include "support/CertFactory.h"
#include "support/RecordingHttpsServer.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include "core/foundation/HalvexVersion.h"
#include "core/foundation/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct Outcome {
    QByteArray out;
    QByteArray err;
    int code = -1;
};

Outcome runProgram(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    Outcome run;
    if (!process.waitForStarted(10000))
        return run;
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(2000);
        return run;
    }
    run.out = process.readAllStandardOutput();
    // Qt's own diagnostic lines ("qt.core..." at exit) are not the program's messages.
    for (const QByteArray& line : process.readAllStandardError().split('\n')) {
        if (!line.isEmpty() && !line.startsWith("qt."))
            run.err += line + '\n';
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

Outcome hxcld(const QStringList& args)
{
    return runProgram(QStringLiteral(HX_HXCLD), args);
}

Outcome rooted(const QStringList& args)
{
    return runProgram(QStringLiteral(HX_HXCLD_ROOTED), QStringList{hxtest::tempRoot()} + args);
}

const QByteArray kHelp =
    "hxcld <params>:\n"
    "-help/-h, this help message\n"
    "-log, override the logging properties file settings (full pathname to .properties file required)\n"
    "-D, detaches the process into the background\n"
    "-V, print version information\n"
    "-VV, print detailed revision information\n"
    "-u, print out the list of non-local logged in users\n"
    "-s, print out status information\n"
    "-writecustomfield, set custom.ini key/values (e.g. -writecustomfield -key custom_string_16 -value my_new_value [-silent])\n"
    "-deletecustomfield, remove custom.ini key (e.g. -deletecustomfield -key custom_string_16 [-silent])\n"
    "--path/-c <path>, override the default configuration file path\n"
    "-clearStoredFingerprint, remove stored fingerprint from settings\n"
    "-clearCertificate, will connect to Halvex Server to ask to revoke the machine's certificate\n"
    "    -serverHost, host name to use as a Halvex Server (use with -clearCertificate)\n"
    "    -serverPort, port to use as a Halvex Server (use with -clearCertificate)\n"
    "    -token, unencoded Administrator App token to use for authentication (use with -clearCertificate). For example {a3f5c9e2-17b8-4d60-9e4b-c2d8f0a61b57}.\n"
    "-console, run in console aka not service mode (Windows)\n"
    "-verify/--verify, run client verify\n";

struct Row {
    const char* name;
    QStringList args;
    QByteArray out;
    QByteArray err;
    int code;
};

void expectRow(const Row& row, const Outcome& run)
{
    SCOPED_TRACE(row.name);
    EXPECT_EQ(run.out.toStdString(), row.out.toStdString());
    EXPECT_EQ(run.err.toStdString(), row.err.toStdString());
    EXPECT_EQ(run.code, row.code);
}

TEST(HxcldCommandLine, OneShotCommandsAndOrderingRules)
{
    const HalvexVersion version;
    const QByteArray v = "hxcld " + version.toString(3).toUtf8() + "\n";
    const QByteArray vv = "hxcld " + version.buildTag().toUtf8() + " (" + version.revision().toUtf8() + ")\n";
    ASSERT_FALSE(version.buildTag().isEmpty());
    const Row rows[] = {
        {"help", {"-h"}, kHelp, "", 1},
        {"help, long form", {"-help"}, kHelp, "", 1},
        {"help, GNU form", {"--help"}, kHelp, "", 1},
        {"version", {"-V"}, v, "", 0},
        {"version, GNU form", {"--version"}, v, "", 0},
        {"detailed version", {"-VV"}, vv, "", 0},
        {"architecture", {"-arch"}, "64 bit\n", "", 64},
        {"users then version: the version acts at once", {"-u", "-V"}, v, "", 0},
        {"version then users", {"-V", "-u"}, v, "", 0},
        {"path and its value are passed over", {"-c", "/nonexistent/hxcld.plist", "-V"}, v, "", 0},
        {"other capitals and unknown words are passed over", {"-ARCH", "-Help", "-log", "x", "-D", "--V", "--h", "--VV", "-VV"}, vv, "", 0},
        {"the first one-shot wins", {"-arch", "-V"}, "64 bit\n", "", 64},
    };
    for (const Row& row : rows)
        expectRow(row, hxcld(row.args));
}

TEST(HxcldCommandLine, UsersCommandEndsWithOne)
{
    // The test's root holds no login records: nobody is logged in.
    const QByteArray users = "Fetching GUI logins\n"
                             "Fetching current logged on non-local users (can take some time)...\n"
                             "-- done --\n";
    const Row rows[] = {
        {"users", {"-u"}, users, "", 1},
        {"users win over certificate clearing", {"-clearCertificate", "-u"}, users, "", 1},
    };
    for (const Row& row : rows)
        expectRow(row, rooted(row.args));
    EXPECT_FALSE(QFile::exists(hxtest::tempPath("private/var/run/hxcld.pid")));
    EXPECT_FALSE(QFile::exists(hxtest::tempPath("private/var/log/hxcld.log")));
}

TEST(HxcldCommandLine, FingerprintCommands)
{
    const QString store = hxtest::tempPath("Library/Preferences/com.halvex.Client.plist");
    QDir().mkpath(QFileInfo(store).absolutePath());
    hxtest::writeTempFile("Library/Preferences/com.halvex.Client.plist",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                          "<key>ClientMachineFingerprint</key><string>0123456789abcdef0123456789abcdef01234567</string>"
                          "</dict></plist>\n");
    expectRow({"stored fingerprint", {"-fingerprint"}, "0123456789abcdef0123456789abcdef01234567\n", "", 0},
              rooted({"-fingerprint"}));
    expectRow({"clear", {"-clearStoredFingerprint"}, "fingerprint removed\n", "", 0}, rooted({"-clearStoredFingerprint"}));
    const Outcome fresh = rooted({"-fingerprint"});
    EXPECT_EQ(fresh.code, 0);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{40}\n$").match(QString::fromLatin1(fresh.out)).hasMatch()) << fresh.out.toStdString();
    EXPECT_NE(fresh.out, QByteArray("0123456789abcdef0123456789abcdef01234567\n"));
    // The new value was stored: asked again, the same one comes back.
    EXPECT_EQ(rooted({"-fingerprint"}).out, fresh.out);
}

QByteArray catalogFixture(const char* kind, const QString& out)
{
    QProcess python;
    python.start(QStringLiteral(HX_PYTHON3),
                 {hxtest::testDataPath(QStringLiteral("QtClient/testdata/catalog_fixture.py")), QLatin1String(kind), out});
    python.waitForFinished(30000);
    QFile file(out);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

TEST(HxcldCommandLine, StatusCommandNeedsNoDaemon)
{
    const Outcome run = rooted({"-s"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out.toStdString(), "\n**************************\n**Halvex Client Status**\n**************************\n"
                                     "User ID: 0\nCurrent Model Number: 0\n\nFilesets in Inventory:\n\n"
                                     "Filesets not meeting requirements:\n\n\nWorklist:\n\n");
    EXPECT_FALSE(QFile::exists(hxtest::tempPath("private/var/run/hxcld.pid")));
}

TEST(HxcldCommandLine, StatusCommandPrintsTheSavedCatalog)
{
    const QString data = hxtest::tempPath("private/var/Halvex");
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_FALSE(catalogFixture("status", data + "/theCatalog").isEmpty());
    // Names are not in the catalog file: revision 34's come from its container file.
    ASSERT_FALSE(catalogFixture("container-office", data + "/Fileset34v3").isEmpty());
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TZ", "UTC");
    env.insert("LANG", "C");
    env.insert("LC_ALL", "C");
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(HX_HXCLD_ROOTED), {hxtest::tempRoot(), "-s"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardOutput().toStdString(),
              "\n**************************\n**Halvex Client Status**\n**************************\n"
              "User ID: 4242\n"
              "Current Model Number: 12\n\n"
              "Filesets in Inventory:\n\n"
              "1. Fileset Office, revision ID 34, ID 12, revision ID 34, version 3 - Active (0)\n"
              "2. Fileset ID 13, revision ID 35, ID 13, revision ID 35, version 1 - Install failed (0)\n"
              "Filesets not meeting requirements:\n\n"
              "1. Fileset ID 13, revision ID 35, ID 35 (version 1) - Requirements Not Met: System Version (0)\n"
              "\nWorklist:\n\n"
              "1. Fileset ID 13, revision ID 35, version 1 - (checkRequirements immediately)\n"
              "2. <Fileset name still unknown> ID:70, revision ID:77, version unknown - (downloadFiles on Thu Jan 1 10:00:00 2026)\n"
              "3. Fileset Office, ID 12, revision ID 34, version 3 - (updateFileset on Thu Jan 1 10:00:00 2026)\n"
              "\tPending dependencies:\n"
              "\t\tFileset ID: 50, revision ID: 5, version: 2\n"
              "\t\tFileset ID: 60, revision ID: 6, version: 1\n");
    // The print reads the file and leaves it as it was.
    EXPECT_EQ(QFileInfo(data + "/theCatalog").size(), catalogFixture("status", hxtest::tempPath("again")).size());
}

TEST(HxcldCommandLine, StatusCommandLeavesAnUnreadableCatalogToTheDaemon)
{
    const QString data = hxtest::tempPath("private/var/Halvex");
    ASSERT_TRUE(QDir().mkpath(data));
    const QByteArray full = catalogFixture("status", data + "/theCatalog");
    ASSERT_FALSE(full.isEmpty());
    struct Row {
        const char* name;
        QByteArray content;
    };
    const Row rows[] = {
        {"cut short", full.left(full.size() / 2)},
        {"not a catalog", QByteArray("just some text, no catalog header\n")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(HX::SafeFile::write(data + "/theCatalog", row.content));
        const Outcome run = rooted({"-s"});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.out, QByteArray()) << "no empty status in its place";
        EXPECT_TRUE(run.err.startsWith("The saved catalog could not be read (")) << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith("); it is left in place for the daemon.\n")) << run.err.toStdString();
        EXPECT_EQ(hxtest::fileContents(data + "/theCatalog"), row.content);
        EXPECT_FALSE(QFile::exists(data + "/theCatalog.corrupt"));
    }
}

QSettings::SettingsMap customFields()
{
    QSettings ini(hxtest::tempPath("private/var/Halvex/custom.ini"), QSettings::IniFormat);
    QSettings::SettingsMap map;
    for (const QString& key : ini.allKeys())
        map.insert(key, ini.value(key));
    return map;
}

TEST(HxcldCommandLine, CustomFieldCommands)
{
    const QString file = hxtest::tempPath("private/var/Halvex/custom.ini");

    // An argument error leaves the new file behind with the four legacy keys, owner-only.
    expectRow({"no key", {}, "", "the value of the -key parameter must be specified, and it must not be empty\n", 1},
              rooted({"-writecustomfield", "-value", "v"}));
    EXPECT_EQ(hxtest::fileMode(file), 0600u);
    QSettings::SettingsMap fields = customFields();
    EXPECT_EQ(fields.keys(), (QStringList{"building", "department", "location", "monitor_id"}));
    for (const QVariant& value : fields)
        EXPECT_FALSE(value.isValid());

    const Row rows[] = {
        {"write", {"-writecustomfield", "-key", "custom_string_16", "-value", "my_new_value"},
         "set key 'custom_string_16' to value 'my_new_value'\n", "", 0},
        {"alias, no value stores null", {"-custom_write", "-key", "custom_null"}, "set key 'custom_null' to value 'NULL'\n", "", 0},
        {"empty value is stored null, shown empty", {"-key", "custom_empty", "-writecustomfield", "-value", ""},
         "set key 'custom_empty' to value ''\n", "", 0},
        {"value in last place is empty", {"-writecustomfield", "-key", "custom_last", "-value"},
         "set key 'custom_last' to value ''\n", "", 0},
        {"later key wins, silent", {"-writecustomfield", "-key", "first", "-key", "second", "-value", "2", "-silent"}, "", "", 0},
        {"delete of a key never written", {"-deletecustomfield", "-key", "not_there"}, "remove key 'not_there'\n", "", 0},
        {"delete", {"-deletecustomfield", "-key", "custom_null", "-silent"}, "", "", 0},
        {"key in last place is empty", {"-deletecustomfield", "-key"}, "",
         "the value of the -key parameter must be specified, and it must not be empty\n", 1},
    };
    for (const Row& row : rows)
        expectRow(row, rooted(row.args));

    fields = customFields();
    EXPECT_EQ(fields.value("custom_string_16").toString(), QStringLiteral("my_new_value"));
    EXPECT_TRUE(fields.contains("custom_empty"));
    EXPECT_FALSE(fields.value("custom_empty").isValid());
    EXPECT_FALSE(fields.value("custom_last").isValid());
    EXPECT_EQ(fields.value("second").toString(), QStringLiteral("2"));
    EXPECT_FALSE(fields.contains("first"));
    EXPECT_FALSE(fields.contains("custom_null"));
    EXPECT_EQ(hxtest::fileMode(file), 0600u);
    EXPECT_FALSE(QFile::exists(hxtest::tempPath("private/var/run/hxcld.pid")));
}

TEST(HxcldCommandLine, CertificateClearingArgumentErrors)
{
    const Row rows[] = {
        {"port not a number", {"-clearCertificate", "-serverHost", "localhost", "-serverPort", "abc"}, "",
         "Invalid port specified: abc\n", 1},
        {"port in last place", {"-clearCertificate", "-serverPort"}, "",
         "You need to specify the server port after the serverPort parameter.\n", 1},
        {"host in last place", {"-clearCertificate", "-serverHost"}, "",
         "You need to specify the server host after the serverHost parameter.\n", 1},
    };
    for (const Row& row : rows)
        expectRow(row, rooted(row.args));
}

class CertificateClearing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.started()) << m_server.error().toStdString();
        // The daemon trusts what its trust store folder holds.
        const QString store = hxtest::tempPath("private/var/Halvex/trust_store");
        QDir().mkpath(store);
        QFile ca(store + "/recording-ca.pem");
        ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
        ca.write(m_server.caCertificate().toPem());
        ca.close();
        // The identity's check at the start of the command finds a fresh CA for clients and
        // asks the configured server (this one) for the rest, so it ends quickly.
        m_factory.createCa(QStringLiteral("Client CA"));
        hxtest::writeTempFile("private/var/Halvex/ca_for_clients.crt", m_factory.ca().certificatePem);
        QDir().mkpath(hxtest::tempPath("usr/local/etc"));
        hxtest::writeTempFile("usr/local/etc/hxcld.plist",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>server</key><string>localhost</string></dict></plist>\n");
        QDir().mkpath(hxtest::tempPath("Library/Preferences"));
        hxtest::writeTempFile("Library/Preferences/com.halvex.Client.plist",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>ClientMachineFingerprint</key><string>" + kFingerprint + "</string></dict></plist>\n");
    }

    QStringList withToken() const
    {
        // Without "-serverHost" the host is the configured server's.
        return {"-clearCertificate", "-serverPort", QString::number(m_server.port()), "-token",
                "{a3f5c9e2-17b8-4d60-9e4b-c2d8f0a61b57}"};
    }
    QByteArray making() const { return "Making request to localhost:" + QByteArray::number(m_server.port()) + "\n"; }

    static inline const QByteArray kFingerprint = "fedcba9876543210fedcba9876543210fedcba98";
    hxtest::RecordingHttpsServer m_server;
    hxtest::CertFactory m_factory{hxtest::tempPath("certs")};
};

TEST_F(CertificateClearing, EveryAnswerOfTheServiceWithAToken)
{
    const QByteArray fp = "\"" + kFingerprint + "\"";
    struct Answer {
        const char* name;
        int status;
        QByteArray body;
        QByteArray out;
        QByteArray err;
    };
    const Answer answers[] = {
        {"success", 200, "{\"SUCCESS\": [" + fp + "], \"NOT_FOUND\": [], \"ERROR\": []}",
         "Cleared the certificate successfully.\n", ""},
        {"not found", 200, "{\"SUCCESS\": [], \"NOT_FOUND\": [" + fp + "]}",
         "The certificate was not found for this device. This can mean that its certificate is revoked already.\n", ""},
        {"error", 200, "{\"ERROR\": [" + fp + "]}", "", "An error occurred when revoking the certificate.\n"},
        {"another device only", 200, "{\"SUCCESS\": [\"other\"]}", "",
         "The server returned an unexpected payload: {\"SUCCESS\": [\"other\"]}\n"},
        {"rejected token", 403, "{\"detail\": \"no\"}", "",
         "The server rejected the request. Please check your token and that the corresponding admin has the rights to modify clients.\n"},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        m_server.clearAnswers();
        m_server.addAnswer(hxtest::ScriptedAnswer::json("POST", "/auth/client/clear_certificates", a.status, a.body));
        const Outcome run = rooted(withToken());
        EXPECT_EQ(run.out.toStdString(), (making() + "Using token.\n" + a.out).toStdString());
        EXPECT_EQ(run.err.toStdString(), a.err.toStdString());
        EXPECT_EQ(run.code, 0);
    }
    // What went out: the fingerprint in a one-element list, on the documented target.
    bool seen = false;
    for (const hxtest::RecordedRequest& request : m_server.requests()) {
        if (request.path() != "/auth/client/clear_certificates")
            continue;
        seen = true;
        EXPECT_EQ(request.target, QByteArray("/auth/client/clear_certificates?identifier=device_id"));
        EXPECT_EQ(QJsonDocument::fromJson(request.body).toVariant(), QVariant(QVariantList{QString::fromLatin1(kFingerprint)}));
    }
    EXPECT_TRUE(seen);

    // A server error other than 403.
    m_server.clearAnswers();
    m_server.addAnswer(hxtest::ScriptedAnswer::json("POST", "/auth/client/clear_certificates", 500, "{}"));
    const Outcome failed = rooted(withToken());
    EXPECT_TRUE(failed.err.contains("Could not contact the server: ")) << failed.err.toStdString();
    EXPECT_EQ(failed.code, 0);

    const QStringList lastToken = {"-clearCertificate", "-serverPort",
                                   QString::number(m_server.port()), "-token"};
    const Outcome noToken = rooted(lastToken);
    EXPECT_EQ(noToken.out, QByteArray()) << "no request is made, so none is announced";
    EXPECT_EQ(noToken.err, QByteArray("You need to specify the token after the -token parameter.\n"));
    EXPECT_EQ(noToken.code, 1);
}

TEST_F(CertificateClearing, WithTheClientCertificate)
{
    const QStringList args = {"-clearCertificate", "-serverPort", QString::number(m_server.port())};
    const Outcome none = rooted(args);
    EXPECT_EQ(none.out, QByteArray()) << "no request is made, so none is announced";
    EXPECT_EQ(none.err, QByteArray("Client could not get the local certificate.\n"));
    EXPECT_EQ(none.code, 1);

    const hxtest::IssuedCertificate leaf = m_factory.issue(QString::fromLatin1(kFingerprint), {}, hxtest::CertUsage::Client);
    ASSERT_FALSE(leaf.isNull());
    hxtest::writeTempFile("private/var/Halvex/client.crt", leaf.certificatePem);
    hxtest::writeTempFile("private/var/Halvex/client.key", leaf.keyPem);
    ::chmod(hxtest::tempPath("private/var/Halvex/client.key").toLocal8Bit().constData(), 0600);

    struct Answer {
        const char* name;
        int status;
        QByteArray out;
        QByteArray err;
    };
    const Answer answers[] = {
        {"cleared", 200, "Cleared the certificate successfully.\n", ""},
        {"already revoked", 400, "", "The corresponding certificate could not be revoked. Was it revoked already?\n"},
        {"other failure", 500, "", "Could not contact the server. It could be due to invalid client certificate.\n"},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        m_server.clearAnswers();
        m_server.addAnswer(hxtest::ScriptedAnswer::json("POST", "/auth/client/clear_certificate", a.status, "{}"));
        const Outcome run = rooted(args);
        EXPECT_EQ(run.out.toStdString(), (making() + "Using client certificate.\n" + a.out).toStdString());
        EXPECT_EQ(run.err.toStdString(), a.err.toStdString());
        EXPECT_EQ(run.code, 0);
    }
}

} // namespace
