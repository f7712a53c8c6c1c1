// Loopback TLS download throughput and peak memory of our socket (readRawDataAndWriteToFile,
// with and without the running CRC) against curl fetching the same file from the same server
// (openssl s_server -WWW and nginx), with openssl s_client as a second yardstick. Every
// download is one child process with a fresh connection, writing into /dev/null; rounds are
// interleaved. Read the ratios, not the absolute rates.
#include "DownloadBench.h"

#include "core/foundation/CRC32.h"
#include "core/transport/SocketMan.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCipher>
#include <QTemporaryDir>

#include <memory>

namespace {

// Times TLS downloads by starting itself again as a child process for its own socket, and curl or
// openssl for the others. The parent creates a certificate, the test files and two local servers,
// then runs rounds in which every client fetches every file from every server. Results gather in
// one table, printed after the last round. A child started with --fetch does a single download,
// prints its time and reports a failed step through its exit code.
constexpr qint64 kMiB = qint64(1) << 20;

struct Server {
    QString name;   // "s_server" or "nginx"
    QString script; // under tests/peers
    QString state;
    QString path;   // of the file, on the server
    int port = 0;
};

// Owns the temporary folder and the running servers. The destructor body stops the servers before
// the members are destroyed, so the folder with their files and state still exists at that point.
struct Setup {
    QTemporaryDir dir;
    QString self;
    QString cert, key;
    std::vector<Server> servers;
    // Both files are written in full to the temporary folder, which therefore needs at least 1280
    // MiB of space.
    std::vector<qint64> sizes{256 * kMiB, 1024 * kMiB};
    bench::Table table;

    // False means the program did not start, ran past two minutes, crashed or returned a nonzero
    // code. On a timeout out stays untouched, and the QProcess destructor kills the program.
    bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr, const QString& cwd = {})
    {
        QProcess process;
        if (!cwd.isEmpty())
            process.setWorkingDirectory(cwd);
        process.start(program, args);
        if (!process.waitForFinished(120000))
            return false;
        if (out)
            *out = process.readAllStandardOutput();
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    // "PORT=4433" gives 4433. A missing or unreadable number gives 0, which the other methods take
    // as not started.
    static int portOf(const QByteArray& out)
    {
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("PORT="))
                return line.mid(5).toInt();
        return 0;
    }

    // The certificate and files come first because the servers are started with them. A server
    // joins the list once its script succeeded, so if nginx fails, the destructor still stops
    // s_server.
    bool start()
    {
        const QString d = dir.path();
        cert = d + "/server.pem";
        key = d + "/server.key";
        // The certificate is self-signed, so clients can be given it as their own CA, and its IP
        // entry lets them verify the address 127.0.0.1. -nodes leaves the key without a
        // passphrase, which the servers would otherwise ask for.
        if (!run("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                             "-keyout", key, "-out", cert, "-subj", "/CN=127.0.0.1", "-days", "2", "-addext",
                             "subjectAltName=IP:127.0.0.1"}))
            return false;
        QDir().mkpath(d + "/www/files");
        for (qint64 size : sizes) {
            // s_server -WWW serves paths relative to its folder, nginx below the document root.
            const QString name = QString("data-%1.bin").arg(size / kMiB);
            if (!bench::writeRandomFile(d + "/www/files/" + name, size))
                return false;
        }
        const QString peers = QStringLiteral(HX_SOURCE_DIR "/tests/peers/");
        QByteArray out;
        Server sserver{"s_server", peers + "openssl-s-server", d + "/s_server", "/files/", 0};
        if (!run(sserver.script, {"start", sserver.state, cert, key, "-WWW"}, &out, d + "/www"))
            return false;
        // Set before push_back, which copies the struct: the destructor and the rounds read the
        // port from the copy.
        sserver.port = portOf(out);
        servers.push_back(sserver);
        Server nginx{"nginx", peers + "nginx", d + "/nginx", "/files/", 0};
        if (!run(nginx.script, {"start", nginx.state, cert, key, d + "/www"}, &out))
            return false;
        nginx.port = portOf(out);
        servers.push_back(nginx);
        return sserver.port && nginx.port;
    }

    ~Setup()
    {
        for (const Server& server : servers)
            if (server.port)
                run(server.script, {"stop", server.state});
    }

    // 268435456 bytes give "/files/data-256.bin", the name start() wrote. Both must build it the
    // same way.
    QString file(qint64 size) const { return QString("/files/data-%1.bin").arg(size / kMiB); }
    QString url(const Server& server, qint64 size) const
    {
        return QString("https://127.0.0.1:%1%2").arg(server.port).arg(file(size));
    }
    // What both our socket and s_client send: s_server -WWW answers HTTP/1.0 by closing, nginx
    // is told to close.
    QByteArray request(qint64 size) const
    {
        return "GET " + file(size).toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    }

    // Stores MiB per second and peak MiB: 1024 MiB in 0.8 s is 1280, and 51200 KiB is 50. A time
    // of zero counts as a failure, since it can't be divided by.
    void record(const std::string& group, const std::string& client, const bench::ChildRun& r, qint64 size)
    {
        if (!r.ok || r.seconds <= 0) {
            table.failed(group, client);
            return;
        }
        table.add(group, client, {double(size) / kMiB / r.seconds, double(r.peakKib) / 1024});
    }

    // One round is 24 downloads: two sizes, two servers and six client variants.
    void round(int index)
    {
        for (qint64 size : sizes) {
            for (const Server& server : servers) {
                const std::string group =
                    server.name.toStdString() + " " + std::to_string(size / kMiB) + " MiB -> /dev/null";
                const QString port = QString::number(server.port);
                const QString bytes = QString::number(size);
                // Qt's TLS backend, and the socket's direct mode (TLS in our own OpenSSL layer).
                auto ours = [&](bool crc, bool direct) {
                    const std::string name = std::string(direct ? "direct" : "SslSocket") + (crc ? "+CRC" : "");
                    // The order is fixed by fetch(), which reads these by position: port is
                    // argv[2], then certificate, request, size, CRC flag and direct flag.
                    record(group, name,
                           bench::runChild({self, "--fetch", port, cert, request(size), bytes, crc ? "1" : "0",
                                            direct ? "1" : "0"}),
                           size);
                };
                auto curl = [&] {
                    // The -w text makes curl print its time in the same "seconds=" form as
                    // fetch(). The doubled backslash leaves the newline escape for curl to expand.
                    record(group, "curl",
                           bench::runChild({"curl", "-sS", "--cacert", cert, "-o", "/dev/null", "-w",
                                            "seconds=%{time_total}\\n", url(server, size)}),
                           size);
                };
                auto sclient = [&] {
                    // exec replaces the shell with openssl, so no extra process sits between it
                    // and the parent. Its output is discarded, so the time can't come from a
                    // printed line as with the other clients.
                    record(group, "s_client",
                           bench::runChild({"sh", "-c",
                                            "exec openssl s_client -quiet -connect 127.0.0.1:" + port
                                                + " >/dev/null 2>&1"},
                                           request(size)),
                           size);
                };
                // Alternate who goes first, so that neither side always meets a warm or a cold cache.
                if (index % 2 == 0) {
                    curl(); ours(false, true); ours(false, false); ours(true, true); ours(true, false); sclient();
                } else {
                    ours(false, false); ours(false, true); curl(); sclient(); ours(true, false); ours(true, true);
                }
            }
        }
    }
};

// Lets the benchmark function, which receives nothing but its state, reach the setup. main owns
// the object and sets this before running the benchmarks.
Setup* g_setup = nullptr;

// One download in this process: connect, handshake, request, skip the answer's head, copy the
// body into /dev/null; prints the time taken.
int fetch(int argc, char** argv)
{
    // Each failing step from here on has its own exit code, 2 to 8, so a failed child shows how
    // far it got.
    if (argc < 8)
        return 2;
    QCoreApplication app(argc, argv);
    const quint16 port = quint16(QByteArray(argv[2]).toUInt());
    const QSslCertificate cert = QSslCertificate::fromPath(QString::fromLocal8Bit(argv[3])).value(0);
    const QByteArray request = argv[4];
    const qint64 size = QByteArray(argv[5]).toLongLong();
    const bool withCrc = QByteArray(argv[6]) == "1";
    const bool direct = QByteArray(argv[7]) == "1";

    // Starts after the application object exists, so the figure covers connection, handshake and
    // transfer but not process start.
    const double started = bench::monotonicSeconds();
    HX::ClientSecurityContext context(true, HX::sslServerErrorCallback);
    // The test certificate becomes the sole CA, since no system CA has signed it.
    context.configuration().setCaCertificates({cert});
    context.setDirectTls(direct);
    HX::SslSocketHandle socket =
        HX::SocketMan::getSocket(QStringLiteral("127.0.0.1"), port, context, HX::SslSocketModeDefault, true, nullptr);
    if (!socket)
        return 3;
    if (socket->writeRawData(request.constData(), request.size()) != request.size())
        return 4;
    QByteArray head;
    // Read one byte at a time so that nothing of the body is taken along with the head; the file
    // copy below expects all size bytes to be still unread. The limit ends a head that never
    // finishes.
    while (!head.endsWith("\r\n\r\n")) {
        char c;
        if (socket->readRawData(&c, 1) != 1 || head.size() > 4096)
            return 5;
        head.append(c);
    }
    QFile sink(QStringLiteral("/dev/null"));
    // Unbuffered, so QFile adds no buffer copy of its own to the measurement.
    if (!sink.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 6;
    HX::CRC32 crc;
    // A null CRC pointer selects the run without a checksum. The length comes from the parent, so
    // the answer's head need not be parsed for it.
    if (socket->readRawDataAndWriteToFile(sink, size, withCrc ? &crc : nullptr) != 0)
        return 7;
    const double seconds = bench::monotonicSeconds() - started;
    // Without this check, a socket that ended up in the other mode would be recorded under the
    // wrong name.
    if (socket->isDirect() != direct)
        return 8;
    std::printf("seconds=%.6f\ncipher=%s\n", seconds, qPrintable(socket->sessionCipher().name()));
    return 0;
}

// The index grows with each iteration, so even and odd rounds alternate the order of the clients.
void BM_InterleavedRounds(benchmark::State& state)
{
    int index = 0;
    for (auto _ : state)
        g_setup->round(index++);
}

} // namespace

int main(int argc, char** argv)
{
    // Tested before anything else, so a child neither starts servers nor runs benchmarks. fetch()
    // creates its own application object.
    if (argc > 1 && QByteArray(argv[1]) == "--fetch")
        return fetch(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Created after the application object and so destroyed before it, while the destructor can
    // still run the stop scripts.
    auto setup = std::make_unique<Setup>();
    setup->self = QCoreApplication::applicationFilePath();
    if (!setup->start()) {
        std::fprintf(stderr, "could not start the servers\n");
        return 1;
    }
    g_setup = setup.get();
    // Registered here because the number of rounds is known at run time. Real time is used since
    // the work happens in child processes, which this process's own CPU time does not show.
    benchmark::RegisterBenchmark("BM_InterleavedRounds", BM_InterleavedRounds)
        ->Iterations(bench::rounds())
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setup->table.print("curl");
    return 0;
}
