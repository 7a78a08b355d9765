#include <string_view>

#include "app/Commands.h"

int main(int argc, char** argv) {
    // Anything that asks for the report, help or the version runs without a window: the report
    // must work where there is no display.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") break;
        if (arg == "--report" || arg == "--tsv" || arg == "--help" || arg == "-h" ||
            arg == "--version") {
            return quelbrin::RunReportCommand(argc, argv);
        }
    }
    return quelbrin::RunWindow(argc, argv);
}
