/*
 * Starts the host layer, then enters RunSequence, which never returns.
 */
#include "host/host.h"
#include "run/run.h"

int main(int argc, char** argv) {
    HostStart(argc, argv);
    RunSequence();
}
