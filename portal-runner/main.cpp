// Halvex Kiosk: the native runner that hosts the portal App.
#include "portal-runner/src/KioskRunner.h"

int main(int argc, char** argv)
{
    return KioskRunner::run(argc, argv);
}
