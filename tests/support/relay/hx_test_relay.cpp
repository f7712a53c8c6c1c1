// The test serving program as a process of its own: serves a data folder on two loopback
// ports until it receives SIGTERM. Prints "PORT=<n>" and "HPPORT=<n>" once listening.
//
//   hx_test_relay --data DIR --cert PEM --key PEM --ca PEM [--max-kbps N] [--relay]
//                 [--root DIR] [--status]
#include "support/TestRelay.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "core/relay/StatusModule.h"
#include "core/transport/SocketMan.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    (void)!::write(g_signalPipe[1], &byte, 1);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"data", "data folder", "dir"},
                       {"cert", "server certificate chain (PEM)", "pem"},
                       {"key", "server key (PEM)", "pem"},
                       {"ca", "CA for clients (PEM)", "pem"},
                       {"max-kbps", "send limit in KiB/s", "n", "0"},
                       {"relay", "relay mode (cache callbacks)"},
                       {"root", "system root", "dir"},
                       {"status", "restore and write the status file"},
                       {"status-interval", "status callback interval in ms", "ms", "120000"},
                       {"log", "log file", "path"},
                       {"log-level", "log threshold", "n", "10"}});
    parser.process(app);

    if (parser.isSet("root"))
        HX::setSystemRoot(parser.value("root"));
    if (parser.isSet("log"))
        dlog_init(parser.value("log"), parser.value("log-level").toInt(), false, "hx_test_relay");

    hxtest::TestRelayOptions options;
    options.dataFolder = parser.value("data");
    options.maxKBps = parser.value("max-kbps").toInt();
    options.relayMode = parser.isSet("relay");
    options.serverChain = QSslCertificate::fromData(readAll(parser.value("cert")));
    options.serverKey = QSslKey(readAll(parser.value("key")), QSsl::Ec);
    if (options.serverKey.isNull())
        options.serverKey = QSslKey(readAll(parser.value("key")), QSsl::Rsa);
    options.caForClients = QSslCertificate::fromData(readAll(parser.value("ca")));
    options.statusModule = parser.isSet("status");
    statusSetIntervalForTests(parser.value("status-interval").toInt());

    if (::pipe(g_signalPipe) != 0)
        return 2;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        setShutdownRequested();
        app.quit();
    });

    hxtest::TestRelay relay;
    QString error;
    if (!relay.start(options, &error)) {
        std::fprintf(stderr, "hx_test_relay: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("PORT=%u\nHPPORT=%u\n", relay.port(), relay.highPriorityPort());
    std::fflush(stdout);
    const int code = app.exec();
    relay.stop();
    return code;
}
