// hxcld: the root daemon's entry. Stays thin: the logic lives in the libraries.
#include "core/foundation/ProcessFlags.h"
#include "core/startup/Startup.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    initMetaTypesAndNetworkLayer(true, QSslSocket::AutoVerifyPeer);
    QTextStream(stdout) << "hxcld: the daemon's server link is not built yet\n";
    return 0;
}
