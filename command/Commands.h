#pragma once

namespace quelbrin {

struct CommandLine;

// Exit statuses of the program.
enum : int {
    kExitOk = 0,           // the log was read to its end and the report written
    kExitUnreadable = 1,   // a log could not be opened or read to its end
    kExitUsage = 2,        // the command line is wrong (or the window has no display)
    kExitWriteFailed = 3,  // the report could not be written, or the run could not be saved
    kExitRefused = 4,      // the database was refused, or refused to count a log twice
};

// `quelbrin --report …`, `--help` and `--version`: everything that runs without a window.
int RunReportCommand(const CommandLine& cmd);

}  // namespace quelbrin
