// Test harness around the runner's entry: "hx_halvex_kiosk_rooted ROOT [arguments...]" runs
// exactly what "Halvex Kiosk" runs, with the system root moved to ROOT first, so the portal in
// it reads the test's daemon configuration (and so the test's daemon port) and keeps its files
// below the test's folder. The installed runner has no way to move the root; this program is
// built for the tests only.
#include "portal-runner/src/KioskRunner.h"

#include "core/foundation/SystemRoot.h"

#include <QString>

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: hx_halvex_kiosk_rooted ROOT [arguments]\n");
        return 120;
    }
    HX::setSystemRoot(QString::fromLocal8Bit(argv[1]));
    // The runner sees its own name first and then its arguments, as "Halvex Kiosk" would.
    std::vector<char*> args;
    args.push_back(argv[0]);
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    return KioskRunner::run(argc - 1, args.data());
}
