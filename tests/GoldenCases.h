// The golden cases in tests/golden: NAME.txt (the human report) and NAME.tsv (the records) beside
// the log they were made from, NAME.log, or the logs of one run, NAME.1.log, NAME.2.log and so on
// (read in name order); a log may be compressed (NAME.log.gz, NAME.log.zst). Case names hold no
// dot. Adding a case is adding its files: the folder is read when the test runs.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FileBytes.h"

namespace quelbrin::test {

struct GoldenCase {
    std::string strName;
    std::vector<std::string> vecLogs;  // in the order of the run
    std::filesystem::path txt;
    std::filesystem::path tsv;
};

inline std::filesystem::path GoldenDir() {
    return std::filesystem::path(QUELBRIN_SOURCE_DIR) / "tests" / "golden";
}

// Every case in the folder, by name. `strProblems` lists files that belong to no complete case
// (a log without its reports, a report without its log), which a test must report.
inline std::vector<GoldenCase> GoldenCases(std::string& strProblems) {
    std::map<std::string, GoldenCase> cases;
    for (const auto& entry : std::filesystem::directory_iterator(GoldenDir())) {
        const std::string strFile = entry.path().filename().string();
        if (strFile == "README.md") continue;
        const std::string strName = strFile.substr(0, strFile.find('.'));
        const std::string strRest = strFile.substr(std::min(strFile.size(), strName.size() + 1));
        GoldenCase& golden = cases[strName];
        golden.strName = strName;
        if (strRest == "txt") {
            golden.txt = entry.path();
        } else if (strRest == "tsv") {
            golden.tsv = entry.path();
        } else {
            golden.vecLogs.push_back(entry.path().string());
        }
    }
    std::vector<GoldenCase> result;
    for (auto& [strName, golden] : cases) {
        if (golden.txt.empty() || golden.tsv.empty() || golden.vecLogs.empty()) {
            strProblems += " " + strName + " (needs NAME.txt, NAME.tsv and a log)";
            continue;
        }
        std::sort(golden.vecLogs.begin(), golden.vecLogs.end());
        result.push_back(std::move(golden));
    }
    return result;
}

}  // namespace quelbrin::test
