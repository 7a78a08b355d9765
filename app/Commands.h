#pragma once

namespace quelbrin {

// `quelbrin --report …`, `--help` and `--version`: everything that runs without a window.
int RunReportCommand(int argc, char** argv);
// The window, with an optional log to open.
int RunWindow(int argc, char** argv);

}  // namespace quelbrin
