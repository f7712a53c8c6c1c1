// Throughput of the relay's serving side: one large file sent to 1 and to 50 clients at once
// over TLS by the test serving program (our own client code reading it), against nginx
// serving the same file over TLS to the same number of curl processes in the same run; and,
// to compare the servers alone, both read by the same client program (openssl s_client).
// Read the printed ratios, not the absolute rates.
#include "core/foundation/DataFilePaths.h"
#include "core/foundation/Logger.h"
#include "core/transport/DravikReply.h"
#include "core/transport/DravikRequest.h"
#include "core/transport/DravikRequestCodes.h"
#include "core/transport/SocketMan.h"

#include "support/CertFactory.h"
#include "support/TestRelay.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr qint64 kFileSize = qint64(64) << 20;
constexpr quint32 kFileId = 4242;

class NullSink : public QIODevice {
public:
    NullSink() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override { return length; }
};

struct Setup {
    QTemporaryDir dir;
    std::unique_ptr<hxtest::CertFactory> factory;
    hxtest::IssuedCertificate ca, server, client;
    hxtest::TestRelay relay;
    QString nginxState;
    int nginxPort = 0;

    static bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
    {
        QProcess process;
        process.start(program, args);
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            return false;
        if (out)
            *out = process.readAllStandardOutput();
        return true;
    }

    bool start()
    {
        const QString d = dir.path();
        factory = std::make_unique<hxtest::CertFactory>(d + "/pki");
        ca = factory->createCa("Bench CA");
        server = factory->issue("127.0.0.1", {"localhost"});
        hxtest::CertRequest request;
        request.commonName = "bench-client";
        request.usage = hxtest::CertUsage::Client;
        client = factory->issue(request);
        if (ca.isNull() || server.isNull() || client.isNull())
            return false;

        // One file, in the relay's data folder and in nginx's document root.
        const QString data = d + "/data";
        const QString path = HX::getDataFilePath(kFileId, 'D', data);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 written = 0; written < kFileSize; written += block.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            file.write(block);
        }
        file.close();
        QDir().mkpath(d + "/www");
        if (!QFile::link(path, d + "/www/blob.bin"))
            return false;

        hxtest::TestRelayOptions options;
        options.dataFolder = data;
        options.serverChain = {server.certificate(), ca.certificate()};
        options.serverKey = server.key();
        options.caForClients = {ca.certificate()};
        options.ioThreads = 4;
        if (!relay.start(options))
            return false;

        // The two requests the s_client runs send.
        QFile http(d + "/http-request.txt");
        if (!http.open(QIODevice::WriteOnly) || http.write("GET /blob.bin HTTP/1.0\r\nHost: localhost\r\n\r\n") < 0)
            return false;
        http.close();
        DravikRequest download;
        download.requestCode = HX::dravik::DR_REQUEST_DOWNLOAD_FILE_2;
        download.subType = 'D';
        download.param1 = kFileId;
        QFile wire(d + "/relay-request.bin");
        if (!wire.open(QIODevice::WriteOnly))
            return false;
        QDataStream stream(&wire);
        stream.setVersion(7);
        download.toStream(stream);
        wire.close();

        nginxState = d + "/nginx";
        QByteArray out;
        if (!run(HX_SOURCE_DIR "/tests/peers/nginx", {"start", nginxState, server.certificatePath, server.keyPath, d + "/www"},
                 &out))
            return false;
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("PORT="))
                nginxPort = line.mid(5).toInt();
        return nginxPort != 0;
    }

    ~Setup()
    {
        relay.stop();
        if (nginxPort)
            run(HX_SOURCE_DIR "/tests/peers/nginx", {"stop", nginxState});
    }
};

Setup* g_setup = nullptr;
std::map<std::string, double> g_bytesPerSecond;

bool relayDownload()
{
    HX::ClientSecurityContext context(true, HX::dravikSSLErrorCallback);
    context.configuration().setCaCertificates({g_setup->ca.certificate()});
    context.configuration().setLocalCertificate(g_setup->client.certificate());
    context.configuration().setPrivateKey(g_setup->client.key());
    HX::SslSocketHandle socket = HX::SocketMan::getSocket("localhost", g_setup->relay.port(), context,
                                                          HX::SslSocketModeDefault, true, nullptr);
    if (!socket)
        return false;
    DravikRequest request;
    request.requestCode = HX::dravik::DR_REQUEST_DOWNLOAD_FILE_2;
    request.subType = 'D';
    request.param1 = kFileId;
    if (socket->write(request) != DravikRequest::kSize)
        return false;
    DravikReply reply(DravikReply::REPLY_VERSION_2);
    if (socket->read(reply) != DravikReply::v2Size_ || reply.result != 0 || reply.contentLength != kFileSize)
        return false;
    NullSink sink;
    return socket->readRawDataAndWriteToFile(sink, kFileSize, nullptr) == 0;
}

bool relayClients(int count)
{
    // Each client in a QThread of its own: the socket manager runs an event loop while it connects.
    std::atomic<int> ok{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back(QThread::create([&ok] {
            if (relayDownload())
                ++ok;
        }));
        threads.back()->start();
    }
    for (auto& thread : threads)
        thread->wait();
    return ok == count;
}

bool curlClients(int count)
{
    std::vector<std::unique_ptr<QProcess>> clients;
    const QString url = QString("https://localhost:%1/blob.bin").arg(g_setup->nginxPort);
    const QString resolve = QString("localhost:%1:127.0.0.1").arg(g_setup->nginxPort);
    for (int i = 0; i < count; ++i) {
        auto curl = std::make_unique<QProcess>();
        curl->start("curl", {"-sS", "--resolve", resolve, "--cacert", g_setup->ca.certificatePath, "-o", "/dev/null", url});
        clients.push_back(std::move(curl));
    }
    bool ok = true;
    for (auto& curl : clients)
        ok = curl->waitForFinished(600000) && curl->exitCode() == 0 && ok;
    return ok;
}

// The same client program for both servers: openssl s_client sends the request from a file
// and reads until the server closes.
bool sClientClients(int count, int port, const QString& requestFile, bool withClientCertificate)
{
    QString command = QString("openssl s_client -quiet -ign_eof -connect 127.0.0.1:%1 -CAfile '%2'")
                          .arg(port)
                          .arg(g_setup->ca.certificatePath);
    if (withClientCertificate)
        command += QString(" -cert '%1' -key '%2'").arg(g_setup->client.certificatePath, g_setup->client.keyPath);
    command += QString(" < '%1' > /dev/null 2>&1").arg(requestFile);
    std::vector<std::unique_ptr<QProcess>> clients;
    for (int i = 0; i < count; ++i) {
        auto client = std::make_unique<QProcess>();
        client->start("/bin/sh", {"-c", command});
        clients.push_back(std::move(client));
    }
    bool ok = true;
    for (auto& client : clients)
        ok = client->waitForFinished(600000) && client->exitCode() == 0 && ok;
    return ok;
}

bool sClientRelay(int count)
{
    return sClientClients(count, g_setup->relay.port(), g_setup->dir.path() + "/relay-request.bin", true);
}

bool sClientNginx(int count)
{
    return sClientClients(count, g_setup->nginxPort, g_setup->dir.path() + "/http-request.txt", false);
}

void run(benchmark::State& state, const std::string& name, bool (*download)(int))
{
    const int clients = static_cast<int>(state.range(0));
    QElapsedTimer clock;
    qint64 elapsedNs = 0;
    for (auto _ : state) {
        clock.start();
        if (!download(clients)) {
            state.SkipWithError("download failed");
            return;
        }
        elapsedNs += clock.nsecsElapsed();
    }
    const double bytes = double(state.iterations()) * double(kFileSize) * clients;
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    g_bytesPerSecond[name + "/" + std::to_string(clients)] = bytes / (double(elapsedNs) / 1e9);
}

void BM_NginxCurl(benchmark::State& state)
{
    run(state, "nginx+curl", curlClients);
}
BENCHMARK(BM_NginxCurl)->Arg(1)->Arg(50)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NginxSClient(benchmark::State& state)
{
    run(state, "nginx+s_client", sClientNginx);
}
BENCHMARK(BM_NginxSClient)->Arg(1)->Arg(50)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RelaySClient(benchmark::State& state)
{
    run(state, "relay+s_client", sClientRelay);
}
BENCHMARK(BM_RelaySClient)->Arg(1)->Arg(50)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Relay(benchmark::State& state)
{
    run(state, "relay", relayClients);
}
BENCHMARK(BM_Relay)->Arg(1)->Arg(50)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    HX::SocketMan::QAsetUsesSocketsInTests(true);
    if (qEnvironmentVariableIsSet("HX_BENCH_LOG"))
        dlog_init(QString(), 99, true, "bench");
    auto setup = std::make_unique<Setup>();
    if (!setup->start()) {
        std::fprintf(stderr, "could not start the relay or nginx\n");
        return 1;
    }
    g_setup = setup.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* clients : {"1", "50"}) {
        const auto rate = [&](const char* name) { return g_bytesPerSecond[std::string(name) + "/" + clients]; };
        if (rate("nginx+curl") > 0)
            std::printf("%2s client(s): relay with our client %7.1f MiB/s, nginx with curl %7.1f MiB/s, ratio %.2f\n",
                        clients, rate("relay") / (1 << 20), rate("nginx+curl") / (1 << 20),
                        rate("relay") / rate("nginx+curl"));
        if (rate("nginx+s_client") > 0)
            std::printf("%2s client(s): relay with s_client %7.1f MiB/s, nginx with s_client %7.1f MiB/s, ratio %.2f\n",
                        clients, rate("relay+s_client") / (1 << 20), rate("nginx+s_client") / (1 << 20),
                        rate("relay+s_client") / rate("nginx+s_client"));
    }
    return 0;
}
