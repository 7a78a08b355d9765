// The window of a build without Qt: only the report command is available.
#include <cstdio>

#include "app/Window.h"
#include "command/Commands.h"

namespace quelbrin {

int RunWindow(const CommandLine&, const char*) {
    std::fputs("quelbrin: this build has no window; use: quelbrin --report LOG\n", stderr);
    return kExitUsage;
}

}  // namespace quelbrin
