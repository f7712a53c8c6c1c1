// What signed-in accounts may take of the built daemon's portal link: the places of large frames
// (and for how long), the listener's turns and the answers they leave unread, and the login
// records their portals' reconnects drive. Real local accounts (setpriv) with the flood peer,
// root's and the console account's portals beside them.
#include "tests/QtClient/kiosk/HxcldPortalLink.h"

#include <QSettings>

#include <sys/inotify.h>

namespace {

class HxcldPortalShares : public HxcldPortalLink {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to connect as other accounts";
        HxcldPortalLink::SetUp();
    }
    void TearDown() override
    {
        for (auto& peer : m_peers) {
            peer->kill();
            peer->waitForFinished(5000);
        }
        HxcldPortalLink::TearDown();
    }
    // The flood peer as that account; its output is read with floodEvent.
    QProcess& flood(const QString& account, const QStringList& arguments)
    {
        auto peer = std::make_unique<QProcess>();
        peer->start(QStringLiteral("/usr/bin/setpriv"),
                    QStringList{"--reuid=" + account, "--regid=nogroup", "--clear-groups", QStringLiteral(HX_PYTHON3),
                                hxtest::peersDir() + "/portal-flood.py", QString::number(m_port)}
                        + arguments);
        EXPECT_TRUE(peer->waitForStarted(10000));
        m_peers.push_back(std::move(peer));
        return *m_peers.back();
    }
    long residentKib() const { return hxtest::residentKibOf(m_daemon.processId()); }
    // The daemon's size once it has started and served a first portal.
    long settledKib()
    {
        EXPECT_TRUE(pumpUntil([this] { return residentKib() > 0; }));
        FakePortal first(m_port);
        EXPECT_FALSE(first.waitForReceived().isEmpty());
        first.close();
        return residentKib();
    }
    QString tail() const { return QString::fromUtf8(hxtest::fileContents(logPath()).right(4000)); }

    std::vector<std::unique_ptr<QProcess>> m_peers;
};

// A frame's text padded with blanks (which JSON allows) to about bytes.
QByteArray padded(const QJsonObject& message, int bytes)
{
    const QByteArray text = QJsonDocument(message).toJson(QJsonDocument::Compact);
    return text.left(text.size() - 1) + QByteArray(std::max(0, bytes - int(text.size())), ' ') + '}';
}

int requestIdOf(const QJsonObject& received, const char* type)
{
    return received.value("message").toObject().value(type).toObject().value("requestId").toInt(-1);
}

// The log's lines with text said in full, not in a sum of its repeats.
int saidInFull(const QByteArray& text)
{
    int n = 0;
    for (const QByteArray& line : logLinesWith(text))
        n += line.contains("more times in the last") ? 0 : 1;
    return n;
}

// Two signed-in accounts hold every shared place of large frames: two frames each, announced at
// the largest length and sent but for the last byte. Root's portal (a status request of 200 kB)
// and the console account's (an install request of a fileset with its icon, as the portal sends
// one) are read meanwhile. A third account's large frame waits for room, which the stalled
// frames give back once their time is up: their connections are closed, the third frame read.
TEST_F(HxcldPortalShares, RootsAndTheConsolesLargeFramesAreReadWhileTwoAccountsHoldEveryPlace)
{
    signIn({"daemon", "bin", "sys", "games"}, "sys");
    const long start = settledKib();
    constexpr int kFrame = 16 * 1024 * 1024;
    for (const char* holder : {"daemon", "bin"}) {
        QProcess& peer = flood(holder, {"2", "120", "--announce", QString::number(kFrame), "--send",
                                        QString::number(kFrame - 1)});
        ASSERT_EQ(floodEvent(peer, "opened").value("opened").toInt(), 2) << peer.readAllStandardError().toStdString();
    }
    // The four places are taken once the daemon holds the four frames' bytes.
    ASSERT_TRUE(pumpUntil([&] { return residentKib() - start > 60 * 1024; }, 60000))
        << residentKib() - start << " KiB held\n" << tail().toStdString();

    FakePortal root(m_port);
    ASSERT_TRUE(root.connected()) << root.errorOutput().toStdString();
    root.sendText(padded(msg("clientStatusReq", "clientStatusReq", {{"requestId", 41}}), 200 * 1000));
    EXPECT_EQ(requestIdOf(root.waitForMessage("clientStatusResp", 15000), "clientStatusResp"), 41) << tail().toStdString();

    FakePortal console(m_port, "sys");
    ASSERT_TRUE(console.connected()) << console.errorOutput().toStdString();
    ASSERT_FALSE(console.waitForReceived().isEmpty());
    const QByteArray icon(120 * 1000, '\x89');
    console.send(msg("installReq", "installReq",
                     {{"filesets", QJsonArray{QJsonObject{
                                       {"filesetRevisionId", 7001},
                                       {"version", 3},
                                       {"kioskInfo", QJsonObject{{"title", "Editor"},
                                                                 {"iconData", QString::fromLatin1(icon.toBase64())}}}}}}}));
    // Frames are read in order: the answer to the one after it shows the install request read.
    console.send(msg("verifyReq", "verifyReq", {{"requestId", 51}}));
    EXPECT_EQ(requestIdOf(console.waitForMessage("verifyResp", 15000), "verifyResp"), 51) << tail().toStdString();
    const QByteArray stalled = "closing its connection and taking back the frame's room";
    EXPECT_FALSE(logHas(stalled)) << "read only because the others' time ran out\n" << tail().toStdString();

    // Another account waits for the places...
    FakePortal third(m_port, "games");
    ASSERT_TRUE(third.connected()) << third.errorOutput().toStdString();
    third.sendText(padded(msg("verifyReq", "verifyReq", {{"requestId", 61}}), 100 * 1000));
    EXPECT_TRUE(pumpUntil([] { return logHas("The portal running as games sends a frame of"); }, 15000))
        << tail().toStdString();
    // ... until the frames that stalled give theirs back.
    EXPECT_EQ(requestIdOf(third.waitForMessage("verifyResp", 90000), "verifyResp"), 61) << tail().toStdString();
    // The first frame to stall is room enough for it; the other's time runs out soon after.
    for (const char* holder : {"daemon", "bin"})
        EXPECT_TRUE(pumpUntil([&] { return logHas("The portal running as " + QByteArray(holder) + " sent "); }, 30000))
            << holder << "\n" << tail().toStdString();
    EXPECT_EQ(saidInFull(stalled), 2) << "said once per account\n" << tail().toStdString();
    EXPECT_EQ(m_daemon.state(), QProcess::Running);
    EXPECT_TRUE(stopDaemon()) << tail().toStdString();
}

// Eight signed-in accounts stream status requests on every connection each may open and read
// none of the answers. Root's portal gets its first state and its answer while they go on, again
// and again, and the daemon's memory stays within a bound.
TEST_F(HxcldPortalShares, RootsPortalIsServedWhileEightAccountsStreamRequestsWithoutReading)
{
    const QStringList accounts{"daemon", "bin", "sys", "games", "man", "lp", "mail", "news"};
    signIn(accounts, "sys");
    const long start = settledKib();
    for (const QString& account : accounts) {
        QProcess& peer = flood(account, {"8", "25", "--stream", "--frame",
                                         R"({"msgType":"clientStatusReq","clientStatusReq":{"requestId":1}})"});
        ASSERT_EQ(floodEvent(peer, "opened").value("opened").toInt(), 8) << peer.readAllStandardError().toStdString();
    }
    long most = start;
    QElapsedTimer flooding;
    flooding.start();
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        FakePortal root(m_port);
        ASSERT_TRUE(root.connected()) << root.errorOutput().toStdString();
        // A generous bound: the link takes a new connection between two turns and answers it in
        // the next.
        EXPECT_EQ(root.waitForReceived(3000).value("msgType").toString(), "controllerState") << tail().toStdString();
        root.send(msg("clientStatusReq", "clientStatusReq", {{"requestId", 70 + round}}));
        EXPECT_EQ(requestIdOf(root.waitForMessage("clientStatusResp", 3000), "clientStatusResp"), 70 + round);
        most = std::max(most, residentKib());
        // Each round a few seconds into the flood.
        pumpUntil([&] {
            most = std::max(most, residentKib());
            return flooding.hasExpired(round * 4000);
        }, 10000);
    }
    EXPECT_LT(most - start, 40 * 1024) << "KiB grown; from " << start << " KiB";
    int sent = 0;
    for (auto& peer : m_peers)
        sent += floodEvent(*peer, "end", 60000).value("sent").toInt();
    EXPECT_GT(sent, 10000) << "the accounts asked";
    EXPECT_TRUE(stopDaemon()) << tail().toStdString();
}

// What the daemon writes into one folder: the renames into it and the files closed after a
// write, by name.
class FolderWrites {
public:
    explicit FolderWrites(const QString& folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        QDir().mkpath(folder);
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~FolderWrites()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool watching() const { return m_fd >= 0; }
    // How often name was written since the last call.
    int take(const QByteArray& name)
    {
        alignas(inotify_event) char buffer[64 * 1024];
        int written = 0;
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                return written;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && QByteArray(event->name) == name)
                    ++written;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
};

// The stored login records, as the daemon left them.
QJsonArray storedLogins()
{
    QSettings store(hxtest::tempPath("etc/xdg/Halvex/Halvex Client.conf"), QSettings::IniFormat);
    return QJsonDocument::fromJson(store.value("KioskServerUserLogins").toByteArray()).array();
}

// A signed-in account's portal connects again and again, naming its login each time: the login
// is said and counted once, and the settings file that keeps the records is not written per
// connection. A new session of the account (another record in the login database) counts again.
TEST_F(HxcldPortalShares, ALoginNamedOnEveryReconnectIsSaidAndCountedOncePerSession)
{
    signIn({"daemon"});
    FolderWrites writes(hxtest::tempPath("etc/xdg/Halvex"));
    ASSERT_TRUE(writes.watching());
    const QByteArray store = "Halvex Client.conf";
    const QByteArray login = "[void KioskServer::slotUserLogin(const QString &)] daemon";
    const QByteArray logout = "[void KioskServer::slotUserLogout(const QString &)] daemon";
    const QStringList reconnecting{"4", "8", "--race", "--greeted", "--frame",
                                   R"({"msgType":"filesetReq","filesetReq":{"loggedInUserName":"daemon"}})"};
    auto reconnectFor = [&](int lines) {
        QProcess& peer = flood("daemon", reconnecting);
        const QJsonObject opened = floodEvent(peer, "opened", 30000);
        EXPECT_GT(opened.value("opened").toInt(), 100) << peer.readAllStandardError().toStdString();
        EXPECT_FALSE(floodEvent(peer, "end").isEmpty());
        EXPECT_TRUE(pumpUntil([&] { return logLinesWith(login).size() >= lines; })) << tail().toStdString();
    };
    writes.take(store);
    reconnectFor(1);
    EXPECT_EQ(logLinesWith(login).size(), 1) << tail().toStdString();
    EXPECT_LE(logLinesWith(logout).size(), 1) << tail().toStdString();
    EXPECT_LT(logLinesWith("daemon").size(), 20) << tail().toStdString();

    // Another session of the same account on the same line: another process wrote its record.
    signIn({"daemon"}, QString(), 5000);
    reconnectFor(2);
    ASSERT_TRUE(stopDaemon()) << tail().toStdString();
    EXPECT_EQ(logLinesWith(login).size(), 2) << tail().toStdString();
    EXPECT_LE(logLinesWith(logout).size(), 2) << tail().toStdString();
    // Told at once, then once a pause at most, and saved at the stop: a few writes, not one or
    // two per connection.
    EXPECT_LE(writes.take(store), 8) << "writes of the settings file";
    const QJsonArray records = storedLogins();
    ASSERT_EQ(records.size(), 1) << QJsonDocument(records).toJson().toStdString();
    EXPECT_EQ(records[0].toObject().value("username").toString(), "daemon");
    EXPECT_EQ(records[0].toObject().value("login_count").toInt(), 2) << QJsonDocument(records).toJson().toStdString();
}

} // namespace
