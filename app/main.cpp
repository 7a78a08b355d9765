#include <string_view>

#include "app/Commands.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--report" || arg == "--help" || arg == "-h" || arg == "--version") {
            return quelbrin::RunReportCommand(argc, argv);
        }
    }
    return quelbrin::RunWindow(argc, argv);
}
