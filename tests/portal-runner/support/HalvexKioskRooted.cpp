// The runner's entry with the system root moved (tests only):
//   halvex_kiosk_rooted ROOT [runner arguments...]
#include "portal-runner/src/KioskRunner.h"

#include "core/foundation/SystemRoot.h"

#include <QString>

#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    HX::setSystemRoot(QString::fromLocal8Bit(argv[1]));
    std::vector<char*> arguments{argv[0]};
    for (int i = 2; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    int count = int(arguments.size()) - 1;
    return KioskRunner::run(count, arguments.data());
}
