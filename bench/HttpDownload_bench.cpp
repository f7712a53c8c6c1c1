// Download throughput into a file through the transport against curl, both from the same nginx
// over TLS on loopback; read the two rates as a ratio. "rss_growth_kib" shows that the
// transport's memory stays flat however large the resource.
#include "core/http/NetworkManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr qint64 kResourceSize = 64 * 1024 * 1024;

struct Server {
    QTemporaryDir dir;
    QString state;
    QString ca;
    int port = 0;

    static bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
    {
        QProcess process;
        process.start(program, args);
        if (!process.waitForFinished(60000))
            return false;
        if (out)
            *out = process.readAllStandardOutput();
        return process.exitCode() == 0;
    }

    bool start()
    {
        const QString d = dir.path();
        state = d + "/state";
        ca = d + "/ca.pem";
        QDir().mkpath(d + "/www/files");
        QFile blob(d + "/www/files/blob.bin");
        if (!blob.open(QIODevice::WriteOnly))
            return false;
        QByteArray chunk(1024 * 1024, 'x');
        for (qint64 i = 0; i < kResourceSize / chunk.size(); ++i) {
            chunk[0] = char(i);
            blob.write(chunk);
        }
        blob.close();
        if (!run("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                             "-keyout", d + "/key.pem", "-out", ca, "-days", "2", "-subj", "/CN=127.0.0.1",
                             "-addext", "subjectAltName=IP:127.0.0.1"}))
            return false;
        QByteArray out;
        if (!run(HX_SOURCE_DIR "/tests/peers/nginx", {"start", state, ca, d + "/key.pem", d + "/www"}, &out))
            return false;
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("PORT="))
                port = line.mid(5).toInt();
        }
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({QSslCertificate::fromPath(ca).value(0)});
        QSslConfiguration::setDefaultConfiguration(tls);
        return port != 0;
    }

    ~Server()
    {
        if (port)
            run(HX_SOURCE_DIR "/tests/peers/nginx", {"stop", state});
    }

    QString url() const { return QString("https://127.0.0.1:%1/files/blob.bin").arg(port); }
};

Server* g_server = nullptr;

long rssKib()
{
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

void BM_TransportDownload(benchmark::State& state)
{
    const QString target = g_server->dir.path() + "/ours.bin";
    const long before = rssKib();
    long peak = before;
    for (auto _ : state) {
        auto sink = std::make_shared<QFile>(target);
        sink->open(QIODevice::WriteOnly | QIODevice::Truncate);
        const NetworkReply reply = NetworkManager::blockingGet(QNetworkRequest(QUrl(g_server->url())), sink);
        if (!reply.errorString.isEmpty() || sink->size() != kResourceSize) {
            state.SkipWithError(reply.errorMessage().toUtf8().constData());
            break;
        }
        peak = std::max(peak, rssKib());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kResourceSize);
    state.counters["rss_growth_kib"] = double(peak - before);
}

void BM_CurlDownload(benchmark::State& state)
{
    const QString target = g_server->dir.path() + "/curl.bin";
    for (auto _ : state) {
        if (!Server::run("curl", {"-sS", "--cacert", g_server->ca, "-o", target, g_server->url()})) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kResourceSize);
}

BENCHMARK(BM_TransportDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Server server;
    if (!server.start()) {
        fprintf(stderr, "could not start nginx\n");
        return 1;
    }
    g_server = &server;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    NetworkManager::instance()->clean();
    return 0;
}
