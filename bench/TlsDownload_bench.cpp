// Loopback TLS download throughput of our socket (readRawDataAndWriteToFile, with and without
// the running CRC) against openssl s_client reading the same file from the same s_server
// -WWW. Read the printed ratios, not the absolute rates.
#include "core/foundation/CRC32.h"
#include "core/transport/SocketMan.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr qint64 kFileSize = qint64(256) << 20;

// Discards what it is given.
class NullSink : public QIODevice {
public:
    NullSink() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override { return length; }
};

struct Server {
    QTemporaryDir dir;
    QString peers = QStringLiteral(HX_SOURCE_DIR "/tests/peers/openssl-s-server");
    QString state;
    QSslCertificate certificate;
    int port = 0;

    bool start()
    {
        state = dir.filePath(QStringLiteral("state"));
        QProcess openssl;
        openssl.setWorkingDirectory(dir.path());
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                       "server.key", "-out", "server.pem", "-subj", "/CN=localhost", "-days", "2", "-addext",
                       "subjectAltName=DNS:localhost"});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return false;
        certificate = QSslCertificate::fromPath(dir.filePath(QStringLiteral("server.pem"))).value(0);

        QFile data(dir.filePath(QStringLiteral("data.bin")));
        if (!data.open(QIODevice::WriteOnly))
            return false;
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 written = 0; written < kFileSize; written += block.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            data.write(block);
        }
        data.close();

        QProcess script;
        script.setWorkingDirectory(dir.path());
        script.start(peers, {QStringLiteral("start"), state, dir.filePath(QStringLiteral("server.pem")),
                             dir.filePath(QStringLiteral("server.key")), QStringLiteral("-WWW")});
        if (!script.waitForFinished(60000) || script.exitCode() != 0)
            return false;
        const QByteArray out = script.readAllStandardOutput();
        const int at = out.indexOf("PORT=");
        port = at < 0 ? 0 : out.mid(at + 5).trimmed().toInt();
        return port != 0;
    }

    ~Server()
    {
        if (port != 0)
            QProcess::execute(peers, {QStringLiteral("stop"), state});
    }
};

Server* g_server = nullptr;
std::map<std::string, double> g_bytesPerSecond;

bool downloadWithOurSocket(bool withCrc)
{
    HX::ClientSecurityContext context(true, HX::sslServerErrorCallback);
    context.configuration().setCaCertificates({g_server->certificate});
    HX::SslSocketHandle socket = HX::SocketMan::getSocket(QStringLiteral("localhost"), g_server->port, context,
                                                          HX::SslSocketModeDefault, true, nullptr);
    if (!socket)
        return false;
    const QByteArray get = "GET /data.bin HTTP/1.0\r\n\r\n";
    if (socket->writeRawData(get.constData(), get.size()) != get.size())
        return false;
    QByteArray header;
    while (!header.endsWith("\r\n\r\n")) {
        char c;
        if (socket->readRawData(&c, 1) != 1 || header.size() > 4096)
            return false;
        header.append(c);
    }
    NullSink sink;
    HX::CRC32 crc;
    return socket->readRawDataAndWriteToFile(sink, kFileSize, withCrc ? &crc : nullptr) == 0;
}

bool downloadWithSClient()
{
    QProcess client;
    client.setStandardOutputFile(QProcess::nullDevice());
    client.start(QStringLiteral("openssl"),
                 {QStringLiteral("s_client"), QStringLiteral("-quiet"), QStringLiteral("-connect"),
                  QStringLiteral("127.0.0.1:%1").arg(g_server->port)});
    if (!client.waitForStarted(10000))
        return false;
    client.write("GET /data.bin HTTP/1.0\r\n\r\n");
    client.closeWriteChannel();
    return client.waitForFinished(600000) && client.exitStatus() == QProcess::NormalExit;
}

void run(benchmark::State& state, const std::string& name, bool (*download)())
{
    QElapsedTimer clock;
    qint64 elapsedNs = 0;
    for (auto _ : state) {
        clock.start();
        if (!download()) {
            state.SkipWithError("download failed");
            return;
        }
        elapsedNs += clock.nsecsElapsed();
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
    g_bytesPerSecond[name] = double(state.iterations() * kFileSize) / (double(elapsedNs) / 1e9);
}

void BM_SClient(benchmark::State& state)
{
    run(state, "s_client", downloadWithSClient);
}
BENCHMARK(BM_SClient)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SslSocket(benchmark::State& state)
{
    run(state, "SslSocket", [] { return downloadWithOurSocket(false); });
}
BENCHMARK(BM_SslSocket)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SslSocketWithCrc(benchmark::State& state)
{
    run(state, "SslSocket+CRC", [] { return downloadWithOurSocket(true); });
}
BENCHMARK(BM_SslSocketWithCrc)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto server = std::make_unique<Server>();
    if (!server->start()) {
        std::fprintf(stderr, "could not start openssl s_server\n");
        return 1;
    }
    g_server = server.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double reference = g_bytesPerSecond["s_client"];
    if (reference > 0)
        for (const auto& [name, rate] : g_bytesPerSecond)
            std::printf("%-14s %8.1f MiB/s  ratio to s_client %.2f\n", name.c_str(), rate / (1 << 20), rate / reference);
    return 0;
}
