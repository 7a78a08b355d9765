#include "app/Window.h"
#include "command/CommandLine.h"
#include "command/Commands.h"

int main(int argc, char** argv) {
    // Anything that asks for the report, help or the version runs without a window: the report
    // must work where there is no display.
    const quelbrin::CommandLine cmd = quelbrin::ParseCommandLine(argc, argv);
    if (cmd.mode != quelbrin::CommandLine::Mode::kWindow) return quelbrin::RunReportCommand(cmd);
    return quelbrin::RunWindow(cmd, argv[0]);
}
