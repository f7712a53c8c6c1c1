// Test harness around the daemon's entry: "hxcld_rooted ROOT [hxcld arguments...]" runs exactly
// what hxcld runs, with the system root moved to ROOT first. The installed hxcld has no way to
// move it (it is never read from the environment or the command line); this program is built
// for the tests and the demo only and is never installed.
#include "QtClient/daemon/DaemonEntry.h"
#include "QtClient/server/Connector.h"

#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"

#include <QSettings>
#include <QString>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A test moves the daemon's clock forward by writing a number of seconds into
// ROOT/.test-clock-offset (a postponement of half an hour then passes at once); without the file
// the clock is the system's.
void followClockOffset(std::string path)
{
    std::thread([path = std::move(path)] {
        for (;;) {
            std::ifstream file(path);
            long long seconds = 0;
            if (file >> seconds)
                setClockOffsetForTests(seconds);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }).detach();
}

// A test shortens the I/O time-out of the daemon's connections to the server and the relays
// by writing milliseconds into ROOT/.test-io-timeout-ms before the start (a relay that stops
// answering then costs seconds, not half minutes); without the file they keep their own.
void readIOTimeout(const std::string& path)
{
    std::ifstream file(path);
    int msecs = 0;
    if (file >> msecs && msecs > 0)
        HX::client::Connector::setIOTimeoutForTests(msecs);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: hxcld_rooted ROOT [arguments]\n");
        return 120;
    }
    HX::setSystemRoot(QString::fromLocal8Bit(argv[1]));
    followClockOffset(std::string(argv[1]) + "/.test-clock-offset");
    readIOTimeout(std::string(argv[1]) + "/.test-io-timeout-ms");
    // The daemon's per-user settings (its own account's) stay below the root too, never in the
    // home of whoever runs the tests.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromLocal8Bit(argv[1]) + QStringLiteral("/.settings-user"));
    // The daemon sees its own name first and then its arguments, as hxcld would.
    std::vector<char*> args;
    args.push_back(argv[0]);
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    int count = argc - 1;
    return hxcldMain(count, args.data());
}
