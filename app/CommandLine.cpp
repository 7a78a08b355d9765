/*
 * Turns the argument list into a CommandLine without printing or exiting: problems are left as
 * text in strError for the caller. One pass over the words collects logs, window options and
 * flags, and only then is the mode chosen, so the order of the options does not matter, except
 * that "--" makes logs of all words after it.
 */
#include "app/CommandLine.h"

#include <string_view>

namespace quelbrin {

// The doubled backslashes are for the compiler: four in the source print as two, and \\t prints as
// a backslash and a t.
const char* const kUsageText =
    "Usage: quelbrin [LOG...]\n"
    "       quelbrin --report [--tsv] LOG...\n"
    "\n"
    "Analyses an Apache access log (Common or Combined Log Format): requests, traffic,\n"
    "malformed lines, and per client host and per status code the counts and shares.\n"
    "\n"
    "Without --report the window opens, with the LOGs analysed when given.\n"
    "\n"
    "  --report    analyse the logs without a window and print what the window would show\n"
    "  --tsv       with --report: print tab-separated records instead of aligned tables\n"
    "              (backslash, TAB, LF, CR and NUL in a field as \\\\, \\t, \\n, \\r and \\0)\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "  --          end of options: what follows is a log even if it starts with '-'\n"
    "\n"
    "LOG may be - for standard input. A log compressed with gzip or zstd (rotated logs such\n"
    "as access.log.2.gz) is recognised by its content and read as it is. Several logs are\n"
    "read one after the other as if they were one file: line numbers continue.\n"
    "A line longer than 16 MiB counts as one malformed line.\n"
    "\n"
    "Exit status:\n"
    "  0  the logs were read to their end and the report written\n"
    "  1  a log could not be opened or read to its end (or its compressed data is damaged)\n"
    "  2  usage error\n"
    "  3  the report could not be written (standard output failed)\n";

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine cmd;
    bool bReport = false;
    bool bHelp = false;
    bool bVersion = false;
    bool bOptionsEnd = false;
    // Keeps the first error only, so "--tsv" alone reports the missing --report and not the
    // missing log that is noticed after it.
    const auto fail = [&cmd](std::string strError) {
        if (cmd.strError.empty()) cmd.strError = std::move(strError);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" is tested before the options because it names standard input. After "--" even
        // "--report" is taken as a log.
        if (bOptionsEnd || arg == "-" || !arg.starts_with('-')) {
            cmd.vecLogs.emplace_back(arg);
        } else if (arg == "--") {
            bOptionsEnd = true;
        } else if (arg == "--report") {
            bReport = true;
        } else if (arg == "--tsv") {
            cmd.bTsv = true;
        } else if (arg == "--help" || arg == "-h") {
            bHelp = true;
        } else if (arg == "--version") {
            bVersion = true;
        } else if (arg == "--screenshot") {
            if (i + 1 < argc) {
                // The next word is consumed whatever it looks like, so an option placed there
                // becomes the file name.
                cmd.strScreenshot = argv[++i];
            } else {
                fail("--screenshot needs a PNG file name");
            }
        } else if (arg == "--scroll-right") {
            cmd.bScrollRight = true;
        } else {
            fail("unknown option '" + std::string(arg) + "'");
        }
    }

    // Help and the version win over an otherwise incomplete command line.
    if (bHelp) {
        cmd.mode = CommandLine::Mode::kHelp;
    } else if (bVersion) {
        // With neither help, version nor a report flag, the mode keeps the value CommandLine
        // starts with, and an empty list of logs is no error.
        cmd.mode = CommandLine::Mode::kVersion;
    } else if (bReport || cmd.bTsv) {
        // --tsv alone enters this branch too, so that it is reported as an error instead of being
        // ignored.
        cmd.mode = CommandLine::Mode::kReport;
        if (!bReport) fail("--tsv needs --report");
        if (!cmd.strScreenshot.empty() || cmd.bScrollRight)
            fail("--screenshot and --scroll-right are options of the window");
        if (cmd.vecLogs.empty()) fail("no log given");
    }
    return cmd;
}

}  // namespace quelbrin
