// hxcld: the root daemon's entry. Stays thin: the command line and the run live in hxclient.
#include "QtClient/daemon/DaemonEntry.h"

int main(int argc, char** argv)
{
    return hxcldMain(argc, argv);
}
