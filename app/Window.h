#pragma once

namespace quelbrin {

struct CommandLine;

// The window, with the command line's logs opened and its toolkit options handed to Qt.
// `pszProgram` is argv[0].
int RunWindow(const CommandLine& cmd, const char* pszProgram);

}  // namespace quelbrin
