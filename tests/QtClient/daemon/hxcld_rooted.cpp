// Test harness around the daemon's entry: "hxcld_rooted ROOT [hxcld arguments...]" runs exactly
// what hxcld runs, with the system root moved to ROOT first. The installed hxcld has no way to
// move it (it is never read from the environment or the command line); this program is built
// for the tests and the demo only and is never installed.
#include "QtClient/daemon/DaemonEntry.h"

#include "core/foundation/SystemRoot.h"

#include <QSettings>
#include <QString>

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: hxcld_rooted ROOT [arguments]\n");
        return 120;
    }
    HX::setSystemRoot(QString::fromLocal8Bit(argv[1]));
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
