// The window of a build without Qt: only the report command is available.
#include <cstdio>

#include "app/Commands.h"

namespace quelbrin {

int RunWindow(int, char**) {
    std::fputs("quelbrin: this build has no window; use: quelbrin --report LOG\n", stderr);
    return kExitUsage;
}

}  // namespace quelbrin
