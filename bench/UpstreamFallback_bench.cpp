// How long the request path takes to give up on a black-holed relay and reach a live one.
// The upstream list is [black hole, live relay]; the request is relay-routed ("dLAF"), so it
// makes 21 tries on the black hole (each held for the socket manager's connect or handshake
// wait) with the retry sleeps between them, then switches to the live relay (a fake management
// server) and is sent there.
//
// Two black holes: a listener that accepts and never answers the TLS handshake
// (tests/peers/tls-blackhole) and, as root, an address whose packets are dropped
// (tests/peers/netns-blackhole). By default one failed attempt on each is timed, next to one on
// a port that refuses, and the whole fall-back figure is given as 21 attempts plus the
// schedule's sleeps (155 s); with --full the whole fall-back is run for real for each of them
// (about 13 minutes per black hole). The main thread is blocked all that time: the figure is
// what a user waits. A row whose dead relay is not the first upstream, or whose attempt is
// answered, says that it measures nothing and the program ends with 1.
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/daemon/RoomHooks.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "core/transport/DravikRequestCodes.h"
#include "core/transport/Security.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const QString kPeers = QStringLiteral(HX_SOURCE_DIR "/tests/peers/");

struct Peer {
    QString script;
    QString state;
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;
    bool ok = false;

    Peer(const QString& name, const QString& dir, const QStringList& args)
        : script(kPeers + name), state(dir)
    {
        QProcess process;
        process.start(script, QStringList{QStringLiteral("start"), state} + args);
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return;
        for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
            if (line.startsWith("PORT="))
                port = line.mid(5).toInt();
            if (line.startsWith("HOST="))
                host = QString::fromLatin1(line.mid(5));
        }
        ok = port != 0;
    }
    ~Peer()
    {
        QProcess process;
        process.start(script, {QStringLiteral("stop"), state});
        process.waitForFinished(60000);
    }
};

bool openssl(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), args);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

void configure(const QString& relayHost, int relayPort, int livePort, int serverPort)
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        prefs->server = QStringLiteral("127.0.0.1");
        prefs->primaryPort = static_cast<quint16>(serverPort - 2);
        prefs->connectorProbeAttempts = 1;
        prefs->dravikRelays[0].host = relayHost;
        prefs->dravikRelays[0].port = static_cast<quint16>(relayPort - 1);
        prefs->dravikRelays[1].host = QStringLiteral("127.0.0.1");
        prefs->dravikRelays[1].port = static_cast<quint16>(livePort - 1);
    }
    prefs->writeConfig();
    prefs->readConfig(true, false);
    prefs->writeConfig();
}

// One failed attempt on the first upstream (no retry, no switch: a nested request), in ms.
qint64 oneAttempt(HX::ServerConnection& connection)
{
    DravikRequest header;
    header.requestCode = HX::dravik::DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES;
    connection.connector().resetUpstreamList("bench");
    connection.connector().initLoop();
    QElapsedTimer timer;
    timer.start();
    const bool sent = static_cast<bool>(connection.sendRequest(header, "bench", QByteArray()));
    const qint64 took = timer.elapsed();
    connection.connector().exitLoop();
    return sent ? -1 : took;
}

// The whole fall-back, in ms; -1 when the live relay was not reached.
qint64 fullFallback(HX::ServerConnection& connection, int livePort)
{
    DravikRequest header;
    header.requestCode = HX::dravik::DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES;
    connection.connector().resetUpstreamList("bench");
    QElapsedTimer timer;
    timer.start();
    HX::ServerConnection::ReplyDevice device = connection.sendRequest(header, "bench", QByteArray());
    const qint64 took = timer.elapsed();
    return device && connection.currentUpstreamPort() == livePort ? took : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    HX::installServerRoomHooks();
    const bool full = argc > 1 && std::strcmp(argv[1], "--full") == 0;
    QTemporaryDir dir;
    HX::setSystemRoot(dir.path());
    qputenv("PYTHONPATH", QByteArrayLiteral(HX_BENCH_GPB_PYTHONPATH));

    const QString d = dir.path();
    if (!openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                  d + "/relay.key", "-out", d + "/relay.pem", "-subj", "/CN=127.0.0.1", "-days", "2", "-addext",
                  "subjectAltName=IP:127.0.0.1"})) {
        std::fprintf(stderr, "openssl failed\n");
        return 1;
    }
    const QList<QSslCertificate> relayCa = QSslCertificate::fromPath(d + "/relay.pem");
    Security::setCAForClientsCerts(relayCa, nullptr);
    ClientSecurity* identity = HX::HXSingleton<ClientSecurity>::instance();
    QDir().mkpath(QFileInfo(identity->certificatePath()).absolutePath());
    QFile::copy(d + "/relay.pem", identity->certificatePath());

    Peer live(QStringLiteral("fake-management-server"), d + "/live", {d + "/relay.pem", d + "/relay.key"});
    Peer tlsHole(QStringLiteral("tls-blackhole"), d + "/tls-hole", {});
    Peer dropHole(QStringLiteral("netns-blackhole"), d + "/drop-hole", {});
    if (!live.ok || !tlsHole.ok) {
        std::fprintf(stderr, "peers did not start\n");
        return 1;
    }
    // Two ports that refuse: one for the server, one for the refusing relay. They must differ,
    // since a relay with the server's address is not a relay (the connector drops it).
    const auto refusingPort = [] {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        return static_cast<int>(closed.serverPort());
    };
    const int refusing = refusingPort();
    int serverPort = refusingPort();
    while (serverPort == refusing)
        serverPort = refusingPort();
    // The namespace drops every packet whatever its port; its script names 443, which the
    // configuration refuses for a relay (ports below 1024 unset it).
    if (dropHole.ok && dropHole.port < 1024)
        dropHole.port = 20443;

    struct Hole {
        const char* name;
        QString host;
        int port;
    };
    std::vector<Hole> holes = {{"refusing port", QStringLiteral("127.0.0.1"), refusing},
                               {"tls-blackhole (handshake never answered)", tlsHole.host, tlsHole.port}};
    if (dropHole.ok)
        holes.push_back({"netns-blackhole (packets dropped)", dropHole.host, dropHole.port});
    else
        std::printf("netns-blackhole not available (needs root): left out\n");

    constexpr qint64 kSleepsMs = 155000; // 1+2+...+10 s, then 10 x 10 s
    std::printf("%-45s %14s %18s\n", "first upstream", "one attempt", full ? "fall-back (run)" : "fall-back (21x+sleeps)");
    int failures = 0;
    for (const Hole& hole : holes) {
        configure(hole.host, hole.port, live.port, serverPort);
        HX::ServerConnection connection(nullptr);
        // A row measures its dead relay only when that relay heads the upstream list.
        connection.connector().resetUpstreamList("bench");
        if (connection.connector().currentUpstreamHost() != hole.host
            || connection.connector().currentUpstreamPort() != hole.port) {
            std::printf("%-45s measures nothing: the first upstream is %s, not %s:%d\n", hole.name,
                        qPrintable(connection.connector().currentUpstream()), qPrintable(hole.host), hole.port);
            ++failures;
            continue;
        }
        const qint64 attempt = oneAttempt(connection);
        if (attempt < 0) {
            std::printf("%-45s measures nothing: the attempt on %s:%d was answered\n", hole.name, qPrintable(hole.host),
                        hole.port);
            ++failures;
            continue;
        }
        qint64 fallback = 21 * attempt + kSleepsMs;
        if (full)
            fallback = fullFallback(connection, live.port);
        std::printf("%-45s %11lld ms %15lld ms\n", hole.name, static_cast<long long>(attempt),
                    static_cast<long long>(fallback));
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
