// The portal offer against the fake management server over real TLS: manifests read by the
// manifest pass, fileset properties ("FSpt") made by python's plistlib, the category tree
// ("FKCL") and download counts ("FSil"); what the offer becomes, with every flag the portal
// shows, and the statuses the server receives ("ssV2"). Packages on the computer are pkgutil
// receipts answered by the test; requirement scripts are real /bin/sh scripts.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerController.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/MachineIdentity.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/transport/Security.h"
#include "core/transport/SocketMan.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"
#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include "tests/QtClient/server/ServerTestIdentity.h"
#include "support/CertFactory.h"
#include "support/DataRoot.h"
#include "support/LogFile.h"
#include "support/Peer.h"
#include "support/ProtocEncode.h"
#include "support/PythonPlist.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"
#include "support/CatalogTestAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace {

using KF = gpb_kiosk::KioskFileset;
using KI = gpb_kiosk::KioskInfo;

// The clock is pinned to this second in SetUp, so times in the tests are plain numbers. The
// restart deadline 1700086400 in the first manifest, for instance, is 86400 seconds, exactly one
// day, after it.
constexpr std::int64_t kNow = 1'700'000'000;

// Turns protobuf text format into wire bytes through protocEncode. A failed encoding is recorded
// with EXPECT, which does not stop the test, so the caller still gets whatever bytes there are and
// later checks may fail as a consequence.
QByteArray encoded(const char* proto, const char* type, const QByteArray& text)
{
    QByteArray bytes;
    QString error;
    EXPECT_TRUE(hxtest::protocEncode(QLatin1String(proto), QLatin1String(type), text, &bytes, &error))
        << error.toStdString();
    return bytes;
}

// JSON has no type for raw bytes, so a protobuf message nested in the properties travels as base64
// text behind this prefix until plistFromJson makes the list.
QString dataValue(const QByteArray& bytes)
{
    return QStringLiteral("$data:") + QString::fromLatin1(bytes.toBase64());
}

// The "patchInstallerInfoList" value naming these receipts (identifier, version).
QString installerList(std::initializer_list<std::pair<const char*, const char*>> ids)
{
    // Each pair adds one more entry of the repeated field, so the order of the arguments is the
    // order in the message. The identifiers and versions are pasted in unescaped and must hold no
    // quotes or backslashes.
    QByteArray text;
    for (const auto& [id, version] : ids)
        text += QByteArray("installer_info_list { unique_identifier: \"") + id + "\" version: \"" + version + "\" } ";
    return dataValue(encoded("halvex/hx_gpb/InstallersInfo.proto", "gpb_installer.InstallerInfoList", text));
}

// Properties whose requirement phase runs one embedded /bin/sh script that exits with code.
QJsonObject requirementScript(int code)
{
    // There are two levels of escaping here: the C++ literal leaves a backslash and an n in the
    // text, and the protobuf text format turns those into a line break. With code 210 the script
    // is the line "#!/bin/sh" followed by the line "exit 210".
    const QByteArray script =
        encoded("halvex/hx_gpb/HXClientMessages.proto", "gpb_client.EmbeddedScript",
                QByteArray("path: \"/opt/checks/req.sh\" contents: \"#!/bin/sh\\nexit ") + QByteArray::number(code)
                    + "\\n\"");
    // The file to execute has id 1 and its contents sit under the key "1" of embeddedScripts. The
    // two name the same script and have to change together.
    return {{"requirementScripts",
             dataValue(encoded("halvex/hx_gpb/HXClientMessages.proto", "gpb_client.FileToExecuteArray",
                               "filesToExecute { id: 1 wait: true }"))},
            {"embeddedScripts", QJsonObject{{"1", dataValue(script)}}}};
}

// On a key present in both, the value from b wins, because insert replaces; nested objects are
// replaced whole, not merged. The first object is taken by value, so shared constants such as
// kHardReboot stay as they are.
QJsonObject merged(QJsonObject a, const QJsonObject& b)
{
    for (auto it = b.begin(); it != b.end(); ++it)
        a.insert(it.key(), it.value());
    return a;
}

// One answered property: the list made by plistlib from the JSON.
QJsonObject property(uint revision, uint version, const QJsonObject& plist)
{
    const QByteArray xml = hxtest::plistFromJson(QJsonDocument(plist).toJson());
    EXPECT_FALSE(xml.isEmpty());
    // The casts to int are needed because QJsonValue has no unsigned constructor. The list is
    // base64 once more because the JSON form of a protobuf message writes bytes that way, so data
    // values inside it are encoded twice, at two different levels.
    return {{"id", int(revision)}, {"version", int(version)}, {"plist_data", QString::fromLatin1(xml.toBase64())},
            {"found", true}};
}

// A revision the server does not have: for good, or for now.
QJsonObject notFound(uint revision, bool askAgainLater)
{
    // There is no plist_data here, only the two flags. The ask-again test shows the difference:
    // either kind takes the revision out of the offer, but only askAgainLater leaves the catalog
    // marked as having properties pending.
    return {{"id", int(revision)}, {"version", 1}, {"found", false}, {"askAgainLater", askAgainLater}};
}

// pkgutil answers from the receipts; every other program (the requirement scripts) really runs.
class Computer : public HX::ProcessLauncher {
public:
    // The previous launcher is fetched in the initializer list, before the body installs this
    // object. The other way round, m_real would refer to this object itself and run would call
    // itself without end.
    explicit Computer(std::map<QString, QString> receipts)
        : m_receipts(std::move(receipts)), m_real(HX::ProcessLauncher::instance())
    {
        HX::ProcessLauncher::setInstance(this);
    }
    // Clears the global pointer so that it does not outlive the object. A Computer is a local of
    // the test body and is therefore gone before TearDown destroys the catalog.
    ~Computer() override { HX::ProcessLauncher::setInstance(nullptr); }
    HX::ProcessResult run(const HX::ProcessRequest& request) override
    {
        // The comparison is on the full path, so only this exact program is answered from the
        // receipts. Everything else is first allowed by name and then handed to the launcher that
        // was in place before.
        if (request.program != QLatin1String("/usr/sbin/pkgutil")) {
            HX::ProcessLauncher::allowInTests(request.program);
            return m_real.run(request);
        }
        {
            // Programs may be started from several threads, so the list of queries is changed
            // under the lock. The receipts need none, as nothing changes them after construction.
            std::lock_guard<std::mutex> lock(m_mutex);
            pkgutilQueries.append(request.arguments.value(1));
        }
        HX::ProcessResult result;
        result.outcome = HX::ProcessResult::Outcome::Exited;
        result.exitCode = 0;
        const auto found = m_receipts.find(request.arguments.value(1));
        // An unknown receipt still counts as a program that ran and exited, with code 1. That is
        // pkgutil saying the package is not there, which is different from pkgutil failing to
        // start.
        if (found == m_receipts.end()) {
            result.exitCode = 1;
            return result;
        }
        result.standardOutput = hxtest::plistFromJson(
            QJsonDocument(QJsonObject{{"pkgid", found->first}, {"pkg-version", found->second}}).toJson());
        return result;
    }
    QStringList pkgutilQueries;

private:
    std::map<QString, QString> m_receipts;
    HX::ProcessLauncher& m_real;
    std::mutex m_mutex;
};

// A test first calls start, which makes the server and then the catalog, and only then fills the
// offer, through a manifest or through offer(), since offer() writes into that catalog. Afterwards
// it reads the result through CatalogTestAccess and the server's side of it from the request log
// in the peer's state directory.
class PortalOfferPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Child processes inherit the environment as it is when they start, so this has to come
        // before the first python program is launched.
        qputenv("PYTHONPATH", QByteArrayLiteral(HX_GPB_PYTHONPATH));
        // A fatal failure inside a helper only returns from that helper. The wrapper makes it end
        // SetUp as well, so no test goes on with half-made certificates.
        ASSERT_NO_FATAL_FAILURE(
            hxtest::makeServerTestIdentity(m_factory, m_ca, m_serverCert, m_clientCert, QStringLiteral("device-under-test")));
        HX::SocketMan::QAsetUsesSocketsInTests(true);
        // The probe says yes without connecting, so whether a server or relay counts as reachable
        // does not depend on the network. TearDown puts an empty function back for the tests that
        // follow.
        HX::client::Connector::setProbeConnectorForTests([](const QString&, quint16, bool) { return true; });

        m_prefs = HX::HXSingleton<HX::PrefManager>::instance();
        m_prefs->readConfig(true, false);
        m_root = hxtest::tempPath(QStringLiteral("root/"));
        QDir().mkpath(m_root);
        HX::FilesetContainer::setQAGlobalRootPath(m_root);
        setUnitTestCurrentTime(kNow);
    }
    void TearDown() override
    {
        // The catalog goes first, while the peers it may be connected to are still running and the
        // fixed clock and the probe are still in place.
        m_catalog.reset();
        HX::client::Connector::setProbeConnectorForTests({});
        // The ClientSecurity singleton lives as long as the test program, not as long as one test,
        // so the certificate file at its path is removed lest the next test begin with it.
        QFile::remove(HX::HXSingleton<ClientSecurity>::instance()->certificatePath());
        setUnitTestCurrentTime(0);
    }

    // The server, and optionally a relay that answers everything; the catalog made after
    // both are in the configuration, so that its connection knows them.
    void start(const QJsonObject& behaviour, bool withRelay = false)
    {
        m_server = startPeer(QStringLiteral("server"), behaviour);
        ASSERT_TRUE(m_server->started()) << m_server->error().toStdString();
        if (withRelay) {
            m_relay = startPeer(QStringLiteral("relay"), behaviour);
            ASSERT_TRUE(m_relay->started()) << m_relay->error().toStdString();
        }
        {
            // The configuration lock is held only while the fields are set. The block ends before
            // the file is written and read back.
            QMutexLocker lock(&HX::PrefManager::configLock());
            m_prefs->server = QStringLiteral("127.0.0.1");
            // The client adds to the configured port: it reaches the server two above primaryPort
            // and a relay one above its port. A server listening on 50010 is thus configured as
            // 50008, and a relay listening on 50010 as 50009.
            m_prefs->primaryPort = static_cast<quint16>(m_server->port() - 2);
            // Each of the five relay slots is written, not just the first, so that no relay from
            // an earlier configuration stays in the list. Without a relay, slot 0 is emptied like
            // the others.
            for (int i = 0; i < 5; ++i) {
                const bool relay = withRelay && i == 0;
                m_prefs->dravikRelays[i].host = relay ? QStringLiteral("127.0.0.1") : QString();
                m_prefs->dravikRelays[i].port = relay ? static_cast<quint16>(m_relay->port() - 1) : 0;
            }
            m_prefs->connectorProbeAttempts = 1;
            m_prefs->debugLevel = 101;
            m_prefs->managementMode = HXIClient::EManagement_mode::Managed;
            m_prefs->tickleInterval = 120;
            m_prefs->syncComputerName = 0;
        }
        ASSERT_TRUE(m_prefs->writeConfig());
        m_prefs->readConfig(true, false);
        ASSERT_TRUE(m_prefs->writeConfig());
        m_catalog = std::make_unique<HX::Catalog>(false);
        // This is the user named by user_id: 42 in the manifest of the first test; the two numbers
        // must stay equal.
        CatalogTestAccess::userID(*m_catalog) = ucgid_t(42);
        // The function reads m_enrolled whenever it is called, so a test can enrol the computer
        // later by changing the member, without making a new catalog.
        CatalogTestAccess::operationsForTests(*m_catalog).isMDMEnrolled = [this] { return m_enrolled; };
    }

    // Each peer has a state directory of its own, named after it, so the requests of the server
    // and of the relay are never mixed. The behaviour is written before the process is started, so
    // it is there for the very first request.
    std::unique_ptr<hxtest::Peer> startPeer(const QString& name, const QJsonObject& behaviour)
    {
        const QString state = hxtest::tempPath(QStringLiteral("peer-") + name);
        QDir().mkpath(state);
        writeBehaviour(state, behaviour);
        return std::make_unique<hxtest::Peer>(
            QStringLiteral("fake-management-server"),
            QStringList{m_serverCert.certificatePath, m_serverCert.keyPath, QStringLiteral("--client-ca"),
                        m_ca.certificatePath, QStringLiteral("--name"), name},
            state);
    }
    // Truncating means that a new behaviour replaces the old one whole. Replies or modes that
    // should survive a change have to be given again.
    static void writeBehaviour(const QString& state, const QJsonObject& behaviour)
    {
        QFile file(state + QStringLiteral("/behaviour.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(behaviour).toJson());
    }
    // Only the server's file is rewritten; a relay keeps the behaviour it was started with. The
    // peer is not restarted, and the tests count on its next answers following the new file.
    void setBehaviour(const QJsonObject& behaviour) { writeBehaviour(m_server->stateDir(), behaviour); }

    // The behaviour: the properties list, the categories, and the status reports decoded.
    static QJsonObject answers(const QJsonArray& properties, const QJsonArray& categories = {})
    {
        // The request_types entry is what gives a logged "ssV2" request its decoded payload_json,
        // on which reports() depends. Under a behaviour without it, reports() would still count
        // such requests but see revision 0 and status 0.
        return {{"replies",
                 QJsonObject{{"FSpt", QJsonObject{{"type", "gpb_server.FilesetPropertiesList"},
                                                  {"json", QJsonObject{{"fs_property", properties}}}}},
                             {"FKCL", QJsonObject{{"type", "gpb_kiosk.KioskCategoryResponse"},
                                                  {"json", QJsonObject{{"categories", categories}}}}}}},
                {"request_types", QJsonObject{{"ssV2", "gpb_client.FilesetStatus"}}}};
    }

    // Reads the peer's log, one JSON object to a line, and keeps the entries for requests in the
    // order received. An empty code matches every request, and a log that does not exist yet gives
    // an empty list, the same as no requests.
    QList<QJsonObject> requests(const hxtest::Peer& peer, const QString& code = QString()) const
    {
        QList<QJsonObject> result;
        QFile file(peer.stateDir() + QStringLiteral("/requests.jsonl"));
        if (!file.open(QIODevice::ReadOnly))
            return result;
        // The text after the last line break is empty; it parses to an empty object, has no event
        // and so drops out by itself.
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            if (entry.value("event").toString() == QLatin1String("request")
                && (code.isEmpty() || entry.value("code").toString() == code))
                result.append(entry);
        }
        return result;
    }
    void forgetRequests() const { QFile::remove(m_server->stateDir() + QStringLiteral("/requests.jsonl")); }

    // Every status report the server received, as (revision, status) in order.
    std::vector<std::pair<uint, int>> reports() const
    {
        std::vector<std::pair<uint, int>> out;
        for (const QJsonObject& r : requests(*m_server, QStringLiteral("ssV2"))) {
            const QJsonObject s = r.value("payload_json").toObject();
            out.emplace_back(s.value("fs_revision_id").toInt(), s.value("status").toInt());
        }
        return out;
    }
    // A later report overwrites an earlier one for the same revision, so this is what the server
    // would hold at the end. In the first test revision 130 is reported installed and then active,
    // and only active remains here.
    std::map<uint, int> lastReports() const
    {
        std::map<uint, int> out;
        for (const auto& [revision, status] : reports())
            out[revision] = status;
        return out;
    }

    // Writes a manifest file where the application itself would put a new one and returns its
    // path. The file is closed when the function returns, so its contents are on disk before the
    // catalog is told to read it.
    QString userManifest(const QByteArray& text)
    {
        QByteArray body;
        QString error;
        EXPECT_TRUE(hxtest::protocEncode(QStringLiteral("halvex/hx_gpb/HXClientMessages.proto"),
                                         QStringLiteral("gpb_client.UserManifest"), text, &body, &error))
            << error.toStdString();
        // The message is preceded by its length in four bytes, most significant first. A body of
        // 300 bytes, for example, gets the header 00 00 01 2C.
        QByteArray bytes(4, '\0');
        qToBigEndian<quint32>(static_cast<quint32>(body.size()), bytes.data());
        const QString path = HX::PathTool::newUserManifestPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes + body);
        return path;
    }

    // An entry as the manifest pass makes it, for the tests that start from the offer itself.
    void offer(uint revision, std::initializer_list<std::pair<uint, uint>> dependencies = {})
    {
        KF k;
        k.set_fileset_revision_id(revision);
        // The fileset id is derived so that tests can predict it: revision 200 belongs to fileset
        // 20, which the requirements test checks in the recorded failure.
        k.set_fileset_id(revision / 10);
        k.set_version(1);
        k.set_status(KF::NOT_INSTALLED);
        // No answered property uses this title. When a test later finds "Ready" or "Late" instead,
        // the server's properties must have been applied.
        k.mutable_kiosk_info()->set_title("Manifest name");
        k.set_trigger_association_id(5);
        for (const auto& [dependency, version] : dependencies) {
            // Dependencies are only named in the entry. They do not become offered themselves
            // unless the test calls offer() for them too, as it does for 510 but not for 211 or
            // 221.
            auto* d = k.add_dependencies();
            d->set_fileset_revision_id(dependency);
            d->set_version(version);
        }
        CatalogTestAccess::kioskFilesets(*m_catalog)[revision] = k;
    }
    // Unlike the subscript operator, at() throws for a revision that is not offered, so a check
    // can never add an empty entry to the offer it is looking at.
    const KF& offered(uint revision) const { return CatalogTestAccess::kioskFilesets(*m_catalog).at(revision); }

    // Members are destroyed from the last to the first, so the data root, declared first, is there
    // until the catalog, the peers and the certificates are gone. Keep it at the top and the
    // catalog below the peers.
    hxtest::DataRoot m_dataRoot;
    std::unique_ptr<hxtest::CertFactory> m_factory;
    hxtest::IssuedCertificate m_ca;
    hxtest::IssuedCertificate m_serverCert;
    hxtest::IssuedCertificate m_clientCert;
    HX::PrefManager* m_prefs = nullptr;
    QString m_root;
    std::unique_ptr<hxtest::Peer> m_server;
    std::unique_ptr<hxtest::Peer> m_relay;
    std::unique_ptr<HX::Catalog> m_catalog;
    bool m_enrolled = false;
};

// The option is what makes the restart a hard one. Revision 130 in the first test has "reboot"
// alone and ends with a soft restart.
const QJsonObject kHardReboot{{"reboot", true}, {"rebootOption", 1}};

// One manifest pass does everything checked here: it reads the file, asks for the properties,
// computes the flags, fetches the categories and reports the statuses. The nine offered revisions
// each stand for one case, so a changed flag points to its rule.
TEST_F(PortalOfferPeer, ManifestsAndPropertiesMakeTheOfferWithEveryFlagAndItsStatuses)
{
    // The versions are chosen against those asked below. Viewer 3.2 is newer than the 3.1 asked
    // and its helper is equal, so 130 is installed; sync 1.0 is older than 2.0, so 140 is an
    // update although its agent matches; com.example.player is absent, so 150 is neither.
    Computer computer({{"com.example.viewer", "3.2"}, {"com.example.viewer.helper", "1.0"},
                       {"com.example.sync", "1.0"}, {"com.example.sync.agent", "5.0"}});
    const QJsonArray categories{QJsonObject{{"id", 7}, {"parent_id", 0}, {"name", "Tools"}},
                                QJsonObject{{"id", 8}, {"parent_id", 0}, {"name", "Office"}}};
    start(answers(
        {
            // 100: a plain fileset named by its portal keys, filed under "Tools", needing a
            // hard restart only through its dependency 101 (which the portal does not offer).
            property(100, 2, {{"name", "Editor"}, {"kioskName", "Editor Pro"}, {"kioskCategory", "Tools"}}),
            property(101, 1, kHardReboot),
            // 110: a profile, and 120 depending on it (both offered; not enrolled).
            property(110, 1, {{"name", "Wi-Fi"}, {"subType", 22}}),
            property(120, 1, {{"name", "Mail"}}),
            // 130: a package whose receipts are all there at the versions asked.
            property(130, 1, {{"name", "Viewer"}, {"reboot", true},
                              {"patchInstallerInfoList",
                               installerList({{"com.example.viewer", "3.1"}, {"com.example.viewer.helper", "1.0"}})}}),
            // 140: every receipt there, one older than asked: an update.
            property(140, 1, {{"name", "Sync"},
                              {"patchInstallerInfoList",
                               installerList({{"com.example.sync", "2.0"}, {"com.example.sync.agent", "5.0"}})}}),
            // 150: one receipt missing.
            property(150, 1, {{"name", "Player"},
                              {"patchInstallerInfoList",
                               installerList({{"com.example.viewer", "1.0"}, {"com.example.player", "1.0"}})}}),
            // 160: an autopkg title with a pre-uninstallation script; 170: an apt package removed when passive.
            property(160, 1, merged({{"name", "Browser"}, {"subType", 45}},
                                    {{"preUninstallationScripts",
                                      dataValue(encoded("halvex/hx_gpb/HXClientMessages.proto",
                                                        "gpb_client.FileToExecuteArray", "filesToExecute { id: 3 }"))}})),
            property(170, 1, {{"name", "htop"}, {"subType", 50}, {"linuxPackageUninstallWhenPassive", true}}),
            // 180: an OS update, with its kiosk info as a message.
            property(180, 1, {{"name", "Update"}, {"softwareUpdateID", "macOS-15.1"},
                              {"kioskInfo", dataValue(encoded("halvex/hx_gpb/KioskProtocol.proto", "gpb_kiosk.KioskInfo",
                                                              "title: \"\" category_id: 8 description: \"New\""))}}),
        },
        categories));
    // The versions are all 1 while the server answers version 2 for revision 100, which shows
    // whose version the offer keeps. Only 130 has association 6, so its reports can be told from
    // the others by association as well.
    const QString manifest = userManifest(R"(
        model_number: 3 user_id: 42
        filesets { revision_id: 100 version: 1 id: 10 kiosk: true fileset_name: "Editor" association_id: 5
                   dependencies { fileset_revision_id: 101 version: 1 fileset_id: 11 } }
        filesets { revision_id: 110 version: 1 id: 11 kiosk: true fileset_name: "Wi-Fi" association_id: 5 }
        filesets { revision_id: 120 version: 1 id: 12 kiosk: true fileset_name: "Mail" association_id: 5
                   dependencies { fileset_revision_id: 110 version: 1 fileset_id: 11 } }
        filesets { revision_id: 130 version: 1 id: 13 kiosk: true fileset_name: "Viewer" association_id: 6
                   reboot_deadline_time: 1700086400 }
        filesets { revision_id: 140 version: 1 id: 14 kiosk: true fileset_name: "Sync" association_id: 5 }
        filesets { revision_id: 150 version: 1 id: 15 kiosk: true fileset_name: "Player" association_id: 5 }
        filesets { revision_id: 160 version: 1 id: 16 kiosk: true fileset_name: "Browser" association_id: 5 }
        filesets { revision_id: 170 version: 1 id: 17 kiosk: true fileset_name: "htop" association_id: 5 }
        filesets { revision_id: 180 version: 1 id: 18 kiosk: true fileset_name: "Update" association_id: 5 }
    )");
    ASSERT_TRUE(m_catalog->processManifestFiles({manifest}));

    // The request: each offered revision, then its dependencies, in ascending revision order.
    const QList<QJsonObject> fspt = requests(*m_server, QStringLiteral("FSpt"));
    // A single request carries the whole offer. One request for each fileset would fail here.
    ASSERT_EQ(fspt.size(), 1);
    gpb_server::FilesetPropertiesList asked;
    const QByteArray payload = QByteArray::fromHex(fspt[0].value("payload_hex").toString().toLatin1());
    // The client asks with the same message type the server answers with. The loop below checks
    // that the asked entries carry the placeholder "0" for the list and are not marked as found.
    ASSERT_TRUE(asked.ParseFromArray(payload.constData(), int(payload.size())));
    std::vector<std::pair<uint, uint>> ids;
    for (const auto& p : asked.fs_property()) {
        ids.emplace_back(p.id(), p.version());
        EXPECT_EQ(p.plist_data(), "0");
        EXPECT_FALSE(p.found());
    }
    // Revision 110 appears twice, once for itself and once right after 120, which depends on it:
    // the request is not freed of duplicates. The versions are those of the manifest, so 100 is
    // asked for as version 1.
    const std::vector<std::pair<uint, uint>> expectedIds{{100, 1}, {101, 1}, {110, 1}, {120, 1}, {110, 1},
                                                         {130, 1}, {140, 1}, {150, 1}, {160, 1}, {170, 1},
                                                         {180, 1}};
    EXPECT_EQ(ids, expectedIds);

    const auto& o = CatalogTestAccess::kioskFilesets(*m_catalog);
    std::vector<uint> keys;
    for (const auto& [k, v] : o)
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<uint>{100, 110, 120, 130, 140, 150, 160, 170, 180})) << "101 is not offered";

    // The three flags in the middle are plain booleans in a positional initializer, so swapping
    // two of them compiles without a word. Keep the order package, update, uninstallable.
    struct Row {
        uint revision;
        KF::Status status;
        bool package, update, uninstallable;
        KI::KioskFilesetType type;
        KF::RebootMode reboot;
        KF::KiokInstallability install, uninstall, reinstall;
    };
    // Three things are easy to misread in the table. 100 gets its hard restart from 101, which has
    // no row. 120 is blocked only because 110 needs enrolment. 160 and 170 can be uninstalled in
    // principle, yet their uninstallability is NotInstalled because they are not on the computer.
    const Row rows[] = {
        {100, KF::NOT_INSTALLED, false, false, false, KI::TypeNormalFileset, KF::Hard, KF::Installable,
         KF::NotInstalled, KF::NotInstalled},
        {110, KF::NOT_INSTALLED, false, false, false, KI::TypeProfile, KF::None, KF::DeviceRequiresMDMEnrolment,
         KF::NotInstalled, KF::NotInstalled},
        {120, KF::NOT_INSTALLED, false, false, false, KI::TypeNormalFileset, KF::None, KF::DependencyIsNotInstallable,
         KF::NotInstalled, KF::NotInstalled},
        {130, KF::INSTALLED, true, false, false, KI::TypeNormalFileset, KF::Soft, KF::Installed, KF::NotUninstallable,
         KF::Reinstallable},
        {140, KF::NOT_INSTALLED, true, true, false, KI::TypeNormalFileset, KF::None, KF::Installable, KF::NotInstalled,
         KF::NotInstalled},
        {150, KF::NOT_INSTALLED, true, false, false, KI::TypeNormalFileset, KF::None, KF::Installable,
         KF::NotInstalled, KF::NotInstalled},
        {160, KF::NOT_INSTALLED, false, false, true, KI::TypeAutopkg, KF::None, KF::Installable, KF::NotInstalled,
         KF::NotInstalled},
        {170, KF::NOT_INSTALLED, false, false, true, KI::TypeAptPackage, KF::None, KF::Installable, KF::NotInstalled,
         KF::NotInstalled},
        {180, KF::NOT_INSTALLED, false, false, false, KI::TypeOSUpdate, KF::None, KF::Installable, KF::NotInstalled,
         KF::NotInstalled},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.revision);
        const KF& f = o.at(row.revision);
        EXPECT_EQ(f.status(), row.status);
        EXPECT_EQ(f.package(), row.package);
        EXPECT_EQ(f.update(), row.update);
        EXPECT_EQ(f.package_uninstallable(), row.uninstallable);
        EXPECT_EQ(f.kiosk_info().fileset_type(), row.type);
        EXPECT_EQ(f.reboot_mode(), row.reboot);
        EXPECT_EQ(f.installability(), row.install);
        EXPECT_EQ(f.uninstallability(), row.uninstall);
        EXPECT_EQ(f.reinstallability(), row.reinstall);
        // No revision of this test is entered in vppInfo, so the flag has to be false throughout.
        EXPECT_FALSE(f.is_vpp());
    }

    // The presentation: portal keys first, the fileset's name when the portal gives no title,
    // the category by name from the server's tree or by id from the kiosk info.
    EXPECT_EQ(o.at(100).kiosk_info().title(), "Editor Pro");
    EXPECT_EQ(o.at(100).kiosk_info().category_id(), 7u);
    EXPECT_EQ(o.at(100).version(), 2u) << "the version the server answered";
    EXPECT_EQ(o.at(120).kiosk_info().title(), "Mail");
    EXPECT_FALSE(o.at(120).kiosk_info().has_category_id());
    EXPECT_EQ(o.at(180).kiosk_info().title(), "Update");
    EXPECT_EQ(o.at(180).kiosk_info().category_id(), 8u);
    EXPECT_EQ(o.at(180).kiosk_info().description(), "New");

    // The installed package is held as installed, with its deadline, and was reported so.
    ASSERT_TRUE(CatalogTestAccess::inventory(*m_catalog).contains(130));
    const auto held = CatalogTestAccess::inventory(*m_catalog).value(130);
    EXPECT_EQ(held->status, kFSInstalledSuccessfully);
    EXPECT_EQ(held->name, QStringLiteral("Viewer"));
    EXPECT_EQ(held->rebootDeadline, 1700086400);
    EXPECT_FALSE(CatalogTestAccess::inventory(*m_catalog).contains(140));
    EXPECT_FALSE(CatalogTestAccess::inventory(*m_catalog).contains(150));

    // Every other revision is reported available; the installed package is reported installed
    // (7, kept in the inventory) and then with the offer's own status (active), under its
    // association.
    std::map<uint, int> expectedReports;
    for (uint r : {100u, 110u, 120u, 140u, 150u, 160u, 170u, 180u})
        expectedReports[r] = kFSAvailableInKiosk;
    expectedReports[130] = kFSActive;
    // The whole map is compared, not just the revisions expected, so a report for the dependency
    // 101 would fail the test too.
    EXPECT_EQ(lastReports(), expectedReports);
    std::vector<std::pair<int, int>> installed;
    for (const QJsonObject& r : requests(*m_server, QStringLiteral("ssV2"))) {
        const QJsonObject s = r.value("payload_json").toObject();
        // Reports of 130 as merely available are left out and the rest is kept in order, so the
        // comparison covers the sequence of the two statuses as well as their association.
        if (s.value("fs_revision_id").toInt() == 130 && s.value("status").toInt() != kFSAvailableInKiosk)
            installed.emplace_back(s.value("status").toInt(), s.value("trigger_association_id").toInt());
    }
    EXPECT_EQ(installed, (std::vector<std::pair<int, int>>{{kFSInstalledSuccessfully, 6}, {kFSActive, 6}}));

    // The categories went to the portal's state.
    const auto& state = m_catalog->kioskServer()->controller()->currentControllerState();
    ASSERT_EQ(state.category_response().categories_size(), 2);
    EXPECT_EQ(state.category_response().categories(0).name(), "Tools");

    // Enrolment changes the profile's answer and with it its dependent's, in the next pass.
    m_enrolled = true;
    m_catalog->checkInstallabilityFlags();
    EXPECT_EQ(offered(110).installability(), KF::Installable);
    EXPECT_EQ(offered(120).installability(), KF::Installable);
}

// The offer is filled directly, so the requirement phase is tested without a manifest. Only 220
// and 270 stay: 200 fails its own platform check, 210 that of its dependency, 230 its own script,
// 240 has no properties, and 250 and 260 are left out by their type.
TEST_F(PortalOfferPeer, RequirementsPoliciesAndMissingOrUnaskedPropertiesKeepRevisionsOutOfTheOffer)
{
    // There are no receipts, but the object is still needed: it lets the scripts of 221, 230 and
    // 270 run for real.
    Computer computer({});
    start(answers({
        property(200, 1, {{"name", "Windows tool"}, {"requirements", QJsonArray{"platformCheck", "windows"}}}),
        property(210, 1, {{"name", "Needs a Windows dependency"}}),
        property(211, 1, {{"requirements", QJsonArray{"platformCheck", "windows"}}}),
        property(220, 1, {{"name", "Skipping dependency"}}),
        property(221, 1, requirementScript(210)),
        property(230, 1, merged({{"name", "Skips itself"}}, requirementScript(210))),
        notFound(240, false),
        property(250, 1, {{"name", "Policy"}, {"subType", 36}}),
        property(260, 1, {{"name", "Policy fragment"}, {"subType", 37}}),
        property(270, 1, merged({{"name", "Checked"}}, requirementScript(0))),
        property(999, 1, {{"name", "Never asked for"}}),
    }));
    offer(200);
    // This pair is the contrast to the next. The failed platform check of 211 takes 210 out of the
    // offer, while the script of 221, which exits with 210, does not take out 220.
    offer(210, {{211, 1}});
    offer(220, {{221, 1}});
    offer(230);
    offer(240);
    offer(250);
    offer(260);
    offer(270);
    hxtest::LogFile log;

    m_catalog->updateKioskFilesetsWithProperties();

    std::vector<uint> keys;
    for (const auto& [k, v] : CatalogTestAccess::kioskFilesets(*m_catalog))
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<uint>{220, 270}));

    // The status 210 of revision 230 is the exit code of its script and has nothing to do with the
    // revision that is also numbered 210. That one is reported with 97, like 200, although the
    // failure lies in its dependency.
    const std::map<uint, int> expected{{200, 97}, {210, 97}, {220, 25}, {230, 210}, {270, 25}};
    EXPECT_EQ(lastReports(), expected)
        << "nothing for the policies, the revision without properties and the one nobody asked for";

    // The revision's own failure is kept with its status; a dependency's failure is not the top's.
    const auto& failures = CatalogTestAccess::filesetsWithRequirementFailure(*m_catalog);
    // A fatal check again, because the entry is dereferenced right after it. The same holds for
    // 230 below.
    ASSERT_TRUE(failures.contains(200));
    EXPECT_EQ(failures.value(200)->status, FilesetStatusValue(97));
    EXPECT_EQ(failures.value(200)->filesetId, 20u);
    ASSERT_TRUE(failures.contains(230));
    EXPECT_EQ(failures.value(230)->status, FilesetStatusValue(210));
    EXPECT_FALSE(failures.contains(210));
    EXPECT_FALSE(failures.contains(211));
    EXPECT_EQ(log.containing("Requirements of dependency 211 not met. Fileset 210 will not be available in the Kiosk.")
                  .size(),
              1);
    EXPECT_EQ(log.containing("Checking requirements of dependency fileset 221.").size(), 1);
}

// Three downloads in a row show how the pending mark and the offer move apart: the mark is set and
// cleared by each answer, while a revision that left the offer does not return by a later download
// alone.
TEST_F(PortalOfferPeer, AnAskAgainAnswerLeavesTheRevisionOutUntilTheNextDownload)
{
    Computer computer({});
    start(answers({notFound(301, false), notFound(302, true), property(303, 1, {{"name", "Ready"}})}));
    offer(301);
    offer(302);
    offer(303);

    m_catalog->updateKioskFilesetsWithProperties();
    EXPECT_TRUE(CatalogTestAccess::kioskPropertiesPending(*m_catalog));
    ASSERT_EQ(CatalogTestAccess::kioskFilesets(*m_catalog).size(), 1u);
    EXPECT_EQ(offered(303).kiosk_info().title(), "Ready");

    // The model check asks again; now the server has it. The offer is what the answer holds.
    setBehaviour(answers({property(302, 1, {{"name", "Late"}}), property(303, 1, {{"name", "Ready"}})}));
    m_catalog->updateKioskFilesetsWithProperties();
    EXPECT_FALSE(CatalogTestAccess::kioskPropertiesPending(*m_catalog));
    EXPECT_EQ(CatalogTestAccess::kioskFilesets(*m_catalog).count(302), 0u) << "302 left the offer with the first answer";

    // Only a new entry brings the revision back. This call stands for the manifest pass that would
    // make it.
    offer(302);
    m_catalog->updateKioskFilesetsWithProperties();
    EXPECT_FALSE(CatalogTestAccess::kioskPropertiesPending(*m_catalog));
    ASSERT_EQ(CatalogTestAccess::kioskFilesets(*m_catalog).count(302), 1u);
    EXPECT_EQ(offered(302).kiosk_info().title(), "Late");
}

// The server closes the connection on "FSpt" throughout. An empty offer never gets that far, so
// the first call leaves no request, no failure and no entry.
TEST_F(PortalOfferPeer, AFailedDownloadLeavesTheOfferAsItWasAndAnEmptyOfferAsksNothing)
{
    Computer computer({});
    start({{"modes", QJsonObject{{"FSpt", "close"}}}});
    m_catalog->updateKioskFilesetsWithProperties();
    EXPECT_TRUE(requests(*m_server, QStringLiteral("FSpt")).isEmpty()) << "nothing to ask for";
    EXPECT_TRUE(CatalogTestAccess::kioskFilesets(*m_catalog).empty());

    offer(400);
    // Both values are markers. A recomputation would make 400 installable, as it has no
    // dependencies, so finding this value afterwards proves that none took place. The status on
    // the next line is reset even so, since nothing in the inventory supports it.
    CatalogTestAccess::kioskFilesets(*m_catalog)[400].set_installability(KF::DependencyIsNotInstallable);
    CatalogTestAccess::kioskFilesets(*m_catalog)[400].set_status(KF::INSTALL_FAILED);
    hxtest::LogFile log;
    m_catalog->updateKioskFilesetsWithProperties();
    EXPECT_EQ(requests(*m_server, QStringLiteral("FSpt")).size(), 1);
    EXPECT_EQ(log.containing("Failed downloading fileset properties list to update kiosk filesets").size(), 1);
    ASSERT_EQ(CatalogTestAccess::kioskFilesets(*m_catalog).size(), 1u);
    EXPECT_EQ(offered(400).installability(), KF::DependencyIsNotInstallable) << "no flags recomputed";
    EXPECT_EQ(offered(400).status(), KF::NOT_INSTALLED) << "the inventory pass ran first";
    EXPECT_TRUE(reports().empty());

    // Cut short by the stop, the same failure is no failure to act on.
    setShutdownRequested();
    // The second log has a file name of its own, so the failure line written by the earlier call
    // is not counted in the check for zero.
    hxtest::LogFile stopping(101, QStringLiteral("stopping.log"));
    m_catalog->updateKioskFilesetsWithProperties();
    EXPECT_EQ(stopping.containing("Failed downloading fileset properties list").size(), 0);
    EXPECT_EQ(stopping.containing("INFO [updateKioskFilesetsWithProperties] The offered filesets' properties were "
                                  "not fetched: the daemon is stopping")
                  .size(),
              1);
}

// Tells apart the two uses of a repeated answer. For 510 as an offered fileset the last one
// counts, with the title "Runtime 2" and a hard restart; for 510 as a dependency of 500 the first
// one counts, which asks for no restart.
TEST_F(PortalOfferPeer, AnOfferedDependencyIsProcessedAsItselfAndTheLastAnswerStands)
{
    Computer computer({});
    // 500 depends on 510, which is offered too: the server answers 510 twice, and the
    // second answer is the one the offer keeps.
    start(answers({property(500, 1, {{"name", "Suite"}}), property(510, 1, {{"name", "Runtime"}}),
                   property(510, 1, merged({{"name", "Runtime 2"}}, kHardReboot))}));
    offer(500, {{510, 1}});
    offer(510);
    // An entry with default values is enough: it is the presence of the revision in vppInfo that
    // sets is_vpp. The reinstallability follows from it, although 510 is not installed.
    CatalogTestAccess::vppInfo(*m_catalog).insert(510, HX::Catalog::VppInfo{});

    m_catalog->updateKioskFilesetsWithProperties();

    ASSERT_EQ(CatalogTestAccess::kioskFilesets(*m_catalog).size(), 2u);
    EXPECT_EQ(offered(510).kiosk_info().title(), "Runtime 2");
    EXPECT_EQ(offered(510).reboot_mode(), KF::Hard);
    EXPECT_TRUE(offered(510).is_vpp());
    EXPECT_EQ(offered(510).reinstallability(), KF::VPPNotReinstallable);
    // Had the second answer been used, 500 would take over the hard restart of its dependency, as
    // revision 100 does in the first test.
    EXPECT_EQ(offered(500).reboot_mode(), KF::None)
        << "the first answer for a dependency is the one its dependents use";
}

TEST_F(PortalOfferPeer, CategoriesAndDownloadCountsComeFromTheServerAloneWithABareHeader)
{
    const QJsonArray categories{QJsonObject{{"id", 3}, {"parent_id", 0}, {"name", "Utilities"}}};
    QJsonObject behaviour = answers({}, categories);
    // QJsonObject hands out copies, so the nested replies are taken out, extended and put back.
    // Inserting into the value directly would leave the behaviour unchanged.
    QJsonObject replies = behaviour.value("replies").toObject();
    // The second entry has no download_count on purpose: the list must still hold it, and the
    // count must read as 0.
    replies.insert("FSil", QJsonObject{{"type", "gpb_client.KioskFilesetInfoList"},
                                       {"json", QJsonObject{{"info", QJsonArray{QJsonObject{{"fsid", 100},
                                                                                            {"download_count", 12}},
                                                                                QJsonObject{{"fsid", 110}}}}}}});
    behaviour.insert("replies", replies);
    // The relay gets the same behaviour as the server and could answer both requests. Its empty
    // log therefore shows that it was not asked, not that it failed.
    start(behaviour, true);

    m_catalog->updateKioskCategories();
    const auto& state = m_catalog->kioskServer()->controller()->currentControllerState();
    ASSERT_EQ(state.category_response().categories_size(), 1);
    EXPECT_EQ(state.category_response().categories(0).name(), "Utilities");

    gpb_client::KioskFilesetInfoList counts;
    ASSERT_TRUE(m_catalog->serverConnection()->getKioskFilesetInfoList(counts));
    ASSERT_EQ(counts.info_size(), 2);
    EXPECT_EQ(counts.info(0).fsid(), 100u);
    EXPECT_EQ(counts.info(0).download_count(), 12u);
    EXPECT_EQ(counts.info(1).download_count(), 0u);

    EXPECT_TRUE(requests(*m_relay).isEmpty()) << "the relay is not asked";
    for (const char* code : {"FKCL", "FSil"}) {
        SCOPED_TRACE(code);
        const QList<QJsonObject> got = requests(*m_server, QLatin1String(code));
        ASSERT_EQ(got.size(), 1);
        // The platform is the one header field here that is filled in; the payload, parameters,
        // user and sub-type below must stay empty or zero.
        EXPECT_EQ(got[0].value("platform").toInt(), int(clientPlatformTypeFromSystemVersion()));
        EXPECT_EQ(got[0].value("payload_hex").toString(), QString());
        EXPECT_EQ(got[0].value("params").toArray(), (QJsonArray{0, 0, 0, 0}));
        EXPECT_EQ(got[0].value("version_or_user_id").toInt(), 0);
        EXPECT_EQ(got[0].value("sub_type").toInt(), 0);
    }

    // No answer: a FATAL line, and the portal's tree becomes empty.
    setBehaviour({{"modes", QJsonObject{{"FKCL", "close"}, {"FSil", "close"}}}});
    hxtest::LogFile log;
    m_catalog->updateKioskCategories();
    EXPECT_EQ(log.containing("Error while getting Kiosk categories.").size(), 1);
    // A failed fetch does not keep the old tree with "Utilities" in it. This is unlike the offer
    // itself, which a failed download of the properties leaves in place.
    EXPECT_EQ(m_catalog->kioskServer()->controller()->currentControllerState().category_response().categories_size(), 0);
    // The counts object still comes from the successful call, so the return value alone tells the
    // caller that this one failed.
    EXPECT_FALSE(m_catalog->serverConnection()->getKioskFilesetInfoList(counts));
}

} // namespace
