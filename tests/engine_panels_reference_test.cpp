// The panels of the real logs (which nobody on the project wrote) against tests/reference/
// panels.py, a computation written from the log format alone, for several sets of options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PanelRecords.h"
#include "engine/lines/LineFilter.h"
#include "engine/run/AnalyzeLogThread.h"
#include "engine/run/LogAnalyzerDoc.h"

namespace quelbrin {
namespace {

namespace fs = std::filesystem;

// The script's records for these arguments, one per line of its output.
std::vector<std::string> ReferenceOutput(const std::string& strArguments, const fs::path& log) {
    // The paths are quoted so that spaces in them survive, while the arguments stay bare so that
    // the shell splits them into separate options.
    const std::string strCommand = "python3 '" + std::string(QUELBRIN_SOURCE_DIR) +
                                   "/tests/reference/panels.py' " + strArguments + " '" +
                                   log.string() + "'";
    std::vector<std::string> lines;
    FILE* pPipe = ::popen(strCommand.c_str(), "r");
    // An empty list is enough to signal failure, since the caller requires a minimum number of
    // records.
    if (pPipe == nullptr) return lines;
    std::string line;
    // The character is held as an int so that a byte of 0xFF from a log stays distinct from EOF.
    for (int c = std::fgetc(pPipe); c != EOF; c = std::fgetc(pPipe)) {
        // A record is stored when its newline arrives, so the script must end its last record with
        // one too.
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    // Closing the pipe waits for the script and yields its exit status. The check is a non-fatal
    // one because a fatal assertion cannot be used in a function that returns a value.
    EXPECT_EQ(::pclose(pPipe), 0) << strCommand;
    return lines;
}

// One set of options written twice, as script arguments and as a function for the engine. The two
// must be changed together, or the comparison fails for a reason that lies in neither computation.
struct OptionsCase {
    const char* name;
    const char* arguments;  // the script's
    AnalysisOptions (*make)();
};

AnalysisOptions All() {
    AnalysisOptions options;
    options.nPanels = kPanelAll;
    return options;
}

AnalysisOptions HoursWithQuery() {
    AnalysisOptions options = All();
    options.bucket = Bucket::kHour;
    options.bKeepQuery = true;
    return options;
}

AnalysisOptions TimeWindowAndStatuses() {
    AnalysisOptions options = All();
    options.bucket = Bucket::kDay;
    // The emplace call creates the bound and hands out a reference for the parser to fill. This
    // bound has no zone and the next has +02:00, so both kinds take part.
    ParseTimeBound("1995-08-01T12:00", options.since.emplace());
    ParseTimeBound("2019-06-15T00:00:00+02:00", options.until.emplace());
    // The mixed case of the classes is deliberate input: 2xx and 5XX must both be understood,
    // beside an exact status.
    options.vecStatuses = {"2xx", "404", "5XX"};
    return options;
}

AnalysisOptions HostBlocks() {
    AnalysisOptions options = All();
    options.bucket = Bucket::kMinute;
    // The list mixes IPv4 blocks, an IPv6 block of length 0, a single address and a host name, so
    // the different forms of filter work side by side in one run.
    options.vecHosts = {"10.0.0.0/8", "192.168.0.0/16",    "::/0",
                        "127.0.0.1",  "in24.inetnebr.com", "172.16.0.0/12"};
    return options;
}

// Some panels only, beside a filter that needs no time: each reads less of the line than all
// panels do (the referrer without the agent, the request only for the errors).
AnalysisOptions SomePanelsAndStatuses() {
    AnalysisOptions options;
    options.nPanels = kPanelTime | kPanelErrors | kPanelReferrers;
    options.vecStatuses = {"2xx", "4xx"};
    return options;
}

// Bounds within busy minutes (of the NASA log and of a scanner's), one with an offset and one on
// the log's own clock: a block's lines read the time by minute, and these minutes are cut.
AnalysisOptions SecondsWindow() {
    AnalysisOptions options;
    options.nPanels = kPanelTime | kPanelPaths;
    options.bucket = Bucket::kMinute;
    ParseTimeBound("1995-08-01T05:30:30-04:00", options.since.emplace());
    ParseTimeBound("2016-12-22T16:25:15", options.until.emplace());
    return options;
}

const OptionsCase kCases[] = {
    {"all", "--panels all", All},
    {"hours_query", "--panels all --bucket hour --keep-query", HoursWithQuery},
    {"window_statuses",
     "--panels all --bucket day --since 1995-08-01T12:00 --until 2019-06-15T00:00:00+02:00 "
     "--status 2xx --status 404 --status 5XX",
     TimeWindowAndStatuses},
    {"host_blocks",
     "--panels all --bucket minute --host 10.0.0.0/8 --host 192.168.0.0/16 --host ::/0 "
     "--host 127.0.0.1 --host in24.inetnebr.com --host 172.16.0.0/12",
     HostBlocks},
    {"some_panels", "--panels time,errors,referrers --status 2xx --status 4xx",
     SomePanelsAndStatuses},
    {"seconds_window",
     "--panels time,paths --bucket minute --since 1995-08-01T05:30:30-04:00 "
     "--until 2016-12-22T16:25:15",
     SecondsWindow},
};

// The part of each name before the dot, without hyphens, becomes a test name, so new entries must
// stay distinct after that change.
const char* const kLogs[] = {"attack-idn.log",      "basjes-hackers.log", "elastic-apache.log",
                             "morgan-expense.log",  "nasa-aug95-20k.log", "scan-acunetix.log",
                             "scan-netsparker.log", "scan-w3af.log",      "xampp-gyudev.log"};

class PanelsReference : public testing::TestWithParam<const char*> {};

TEST_P(PanelsReference, RealLogAgreesWithTheIndependentComputation) {
    const fs::path log = fs::path(QUELBRIN_REAL_DATA_DIR) / GetParam();
    // The logs are optional: a checkout without them skips the test instead of failing it.
    if (!fs::exists(log)) GTEST_SKIP() << "no real logs beside the checkout: " << log;
    std::uint64_t nFiltered = 0;
    for (const OptionsCase& c : kCases) {
        SCOPED_TRACE(c.name);
        auto pDoc = CLogAnalyzerDoc::Create();
        // A fresh document for each case keeps counts of one set of options out of the next.
        // Options and path are set before the run that uses them.
        ASSERT_TRUE(pDoc->SetAnalysisOptions(c.make()));
        pDoc->SetPathName(log.string());
        ASSERT_EQ(AnalyzeLogThread(*pDoc, nullptr), 1U);
        const std::vector<std::string> expected = ReferenceOutput(c.arguments, log);
        // The floor catches a script that produced little or nothing before its output is compared
        // record by record.
        ASSERT_GE(expected.size(), 38U);  // totals, bucket, no-time and 31 profile rows
        // Records are compared by position, so both sides must list them in the same order.
        const std::vector<std::string> actual = ReferenceRecords(*pDoc);
        EXPECT_EQ(actual.size(), expected.size());
        // The first difference, readable, rather than two lists of thousands of records.
        const auto [itActual, itExpected] =
            std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
        // The comparison stops at the end of the shorter list. Both iterators stand at their ends
        // only when the lists are equal; if one list is the beginning of the other, the shorter
        // side is reported as (end).
        if (itActual != actual.end() || itExpected != expected.end()) {
            ADD_FAILURE() << "first difference: ours "
                          << (itActual != actual.end() ? *itActual : "(end)") << " / reference "
                          << (itExpected != expected.end() ? *itExpected : "(end)");
        }
        nFiltered += pDoc->m_nFiltered;
    }
    // Every log has lines outside one of the filters at least, so they test something.
    EXPECT_GT(nFiltered, 0U);
}

INSTANTIATE_TEST_SUITE_P(SharedData, PanelsReference, testing::ValuesIn(kLogs),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so nasa-aug95-20k.log becomes nasaaug9520k.
                             std::string name = info.param;
                             name = name.substr(0, name.find('.'));
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace quelbrin
