// Download throughput and peak memory of the HTTP transport (NetworkManager::blockingGet into a
// sink) against curl, both fetching the same file from the same nginx over TLS on loopback into
// the same sink (/dev/null, or a file in the same folder). The transport runs once on its own
// download path (the default for a GET into a sink) and once on Qt's HTTP stack. Every download
// is one child process with one fresh connection, as curl's; rounds are interleaved. Read the
// ratios, not the absolute rates.
#include "DownloadBench.h"

#include "core/http/DownloadReply.h"
#include "core/http/NetworkManager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

// Holds the server, its files and the results for the parent process. The destructor body runs
// before the members are destroyed, so the temporary folder with nginx's state still exists while
// the stop command runs.
struct Setup {
    QTemporaryDir dir;
    QString self, cert, key, state;
    // Zero means no known server: start() then reports failure and the destructor skips the stop
    // command.
    int port = 0;
    // Whole multiples of kMiB, each different, because file names and group labels carry only size
    // / kMiB: 256 * kMiB becomes data-256.bin.
    std::vector<qint64> sizes{256 * kMiB, 1024 * kMiB};
    bench::Table table;

    // True only for a normal exit with code 0 within 120 seconds; a program that cannot be started
    // also gives false. The output is copied before the exit code is looked at, so `out` is filled
    // after a non-zero exit too.
    static bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
    {
        QProcess process;
        process.start(program, args);
        if (!process.waitForFinished(120000))
            return false;
        if (out)
            *out = process.readAllStandardOutput();
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    bool start()
    {
        const QString d = dir.path();
        cert = d + "/server.pem";
        key = d + "/server.key";
        state = d + "/nginx";
        // The certificate is self-signed, so the same file serves both clients as their CA. The
        // URLs use a bare address, which is matched against the IP entry in subjectAltName.
        if (!run("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                             "-keyout", key, "-out", cert, "-subj", "/CN=127.0.0.1", "-days", "2", "-addext",
                             "subjectAltName=IP:127.0.0.1"}))
            return false;
        QDir().mkpath(d + "/www/files");
        for (qint64 size : sizes)
            if (!bench::writeRandomFile(d + QString("/www/files/data-%1.bin").arg(size / kMiB), size))
                return false;
        QByteArray out;
        if (!run(HX_SOURCE_DIR "/tests/peers/nginx", {"start", state, cert, key, d + "/www"}, &out))
            return false;
        // The port is known only from the script's output: "PORT=8443" gives 8443, and text that
        // is not a number gives 0, hence failure.
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("PORT="))
                port = line.mid(5).toInt();
        return port != 0;
    }

    ~Setup()
    {
        if (port)
            run(HX_SOURCE_DIR "/tests/peers/nginx", {"stop", state});
    }

    QString url(qint64 size) const
    {
        return QString("https://127.0.0.1:%1/files/data-%2.bin").arg(port).arg(size / kMiB);
    }

    void record(const std::string& group, const std::string& client, const bench::ChildRun& r, qint64 size,
                const QString& sink)
    {
        // A file sink must hold the whole resource.
        const bool complete = sink == "/dev/null" || QFile(sink).size() == size;
        // Removed after the size check and before any early return, so a file left by one client
        // cannot pass as the next one's download.
        if (sink != "/dev/null")
            QFile::remove(sink);
        if (!r.ok || r.seconds <= 0 || !complete) {
            table.failed(group, client);
            return;
        }
        // MiB per second, then peak memory in MiB: 256 MiB in 0.5 s gives 512, and 51200 KiB gives
        // 50.
        table.add(group, client, {double(size) / kMiB / r.seconds, double(r.peakKib) / 1024});
    }

    void round(int index)
    {
        const QStringList sinks{"/dev/null", dir.path() + "/download.bin"};
        for (qint64 size : sizes) {
            for (const QString& sink : sinks) {
                const std::string group = "nginx " + std::to_string(size / kMiB) + " MiB -> "
                                        + (sink == "/dev/null" ? "/dev/null" : "file");
                auto ours = [&] {
                    // The argument order is a contract with fetch(), which reads these as argv[2]
                    // to argv[6].
                    record(group, "NetworkManager",
                           bench::runChild({self, "--fetch", url(size), cert, sink, QString::number(size), "own"}),
                           size, sink);
                };
                auto oursQt = [&] {
                    record(group, "NM (Qt HTTP)",
                           bench::runChild({self, "--fetch", url(size), cert, sink, QString::number(size), "qt"}),
                           size, sink);
                };
                auto curl = [&] {
                    // The write-out format yields the same "seconds=" line that fetch() prints.
                    record(group, "curl",
                           bench::runChild({"curl", "-sS", "--cacert", cert, "-o", sink, "-w",
                                            "seconds=%{time_total}\\n", url(size)}),
                           size, sink);
                };
                // Even rounds start with curl and odd rounds end with it, so a drift of the
                // machine's speed within a round does not always favour the same side.
                if (index % 2 == 0) {
                    curl(); ours(); oursQt();
                } else {
                    ours(); oursQt(); curl();
                }
            }
        }
    }
};

Setup* g_setup = nullptr;

// One blocking download in this process; prints the time it took.
int fetch(int argc, char** argv)
{
    // Program name, "--fetch" and five values make seven. Each failure below has its own exit
    // code, and the time is printed only when all checks pass.
    if (argc < 7)
        return 2;
    QCoreApplication app(argc, argv);
    // Chosen before the first request; anything but "own" selects Qt's stack.
    NetworkPrivate::DownloadReply::setEnabled(QByteArray(argv[6]) == "own");
    const QUrl url(QString::fromLocal8Bit(argv[2]));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replaces the whole CA list with the generated certificate. value(0) gives a null certificate
    // instead of failing when the file holds none.
    tls.setCaCertificates({QSslCertificate::fromPath(QString::fromLocal8Bit(argv[3])).value(0)});
    QSslConfiguration::setDefaultConfiguration(tls);
    auto sink = std::make_shared<QFile>(QString::fromLocal8Bit(argv[4]));
    if (!sink->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 3;
    const qint64 size = QByteArray(argv[5]).toLongLong();

    // Only the blocking call is timed; application setup and opening or closing the sink stay
    // outside.
    const double started = bench::monotonicSeconds();
    const NetworkReply reply = NetworkManager::blockingGet(QNetworkRequest(url), sink);
    const double seconds = bench::monotonicSeconds() - started;
    sink->close();
    NetworkManager::instance()->clean();
    if (reply.status != 200 || !reply.errorString.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(reply.errorMessage()));
        return 4;
    }
    if (reply.contentLength != size)
        return 5;
    // The path asked for, and no other.
    if ((NetworkPrivate::DownloadReply::madeCount() > 0) != NetworkPrivate::DownloadReply::enabled())
        return 6;
    std::printf("seconds=%.6f\n", seconds);
    return 0;
}

void BM_InterleavedRounds(benchmark::State& state)
{
    int index = 0;
    for (auto _ : state)
        g_setup->round(index++);
}

} // namespace

int main(int argc, char** argv)
{
    // Handled before anything else because fetch() creates its own QCoreApplication, and a process
    // may have only one.
    if (argc > 1 && QByteArray(argv[1]) == "--fetch")
        return fetch(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto setup = std::make_unique<Setup>();
    setup->self = QCoreApplication::applicationFilePath();
    if (!setup->start()) {
        std::fprintf(stderr, "could not start nginx\n");
        return 1;
    }
    // Borrowed pointer: `setup` must outlive RunSpecifiedBenchmarks(), which calls round() through
    // it.
    g_setup = setup.get();
    // The fixed iteration count makes one iteration one round. Real time is used because the work
    // happens in child processes, outside this process's CPU time.
    benchmark::RegisterBenchmark("BM_InterleavedRounds", BM_InterleavedRounds)
        ->Iterations(bench::rounds())
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Must match the client label that round() records for curl.
    setup->table.print("curl");
    return 0;
}
