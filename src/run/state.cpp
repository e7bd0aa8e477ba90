#include "run/state.h"

#include "console/console.h"
#include "host/host.h"

// constinit: no constructor to run before the entry point, on a host that has no C++ start-up.
constinit FixedText<PathLimit> TargetPath{};
constinit TextAttribute SavedAttribute = 0x07;

void EndRun(int status) {
    ConsoleEnd();
    HostEndProcess(status);
}
