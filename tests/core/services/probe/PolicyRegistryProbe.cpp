// Prints the policy payload registry of a program linked and started like hxcld (the static
// core library through hxclient, the daemon's start-up call): one bundle id a line, and for
// each whether the class made from it answers to that id.
#include "core/services/PolicyPayload.h"
#include "core/startup/Startup.h"

#include <QCoreApplication>
#include <QTextStream>

#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    initMetaTypesAndNetworkLayer(true, QSslSocket::AutoVerifyPeer);
    QTextStream out(stdout);
    for (const auto& [id, factory] : PolicyPayloadRegistry::map()) {
        const std::unique_ptr<PolicyPayload> made(factory({{QStringLiteral("bundle_id"), id}}));
        out << id << ' ' << (made && made->bundleId() == id ? "ok" : "wrong") << '\n';
    }
    return 0;
}
