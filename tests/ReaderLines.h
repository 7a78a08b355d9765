// The lines a CLogReader hands on, as the bytes they stand for, and the same lines found by the
// plainest split of the text: the two must agree whatever the block size and wherever a block,
// a read or a compressed member ends. Shared by the reader's tests and the reading-path fuzzer.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/LogFile.h"
#include "engine/input/LogReader.h"
#include "engine/input/LogSource.h"
#include "engine/tables/HostTable.h"
#include "engine/tables/LogStatistics.h"

namespace quelbrin::test {

// One line: its bytes, or for a line too long to keep only its length.
struct ReaderLine {
    std::string strBytes;
    std::size_t nOverlongLength = 0;  // 0: a line of strBytes
    bool operator==(const ReaderLine&) const = default;
};

struct ReaderOutcome {
    std::vector<ReaderLine> vecLines;
    CLogFile::ReadStatus endStatus = CLogFile::ReadStatus::kEnd;
    // Empty, or the first record that disagrees with the bytes it stands for: its length, the
    // line end after it, or its split.
    std::string strFault;
};

// Reads `source` to its end with blocks of nBlockSize bytes. Each record is checked against the
// block's bytes: its length reaches a line feed (or a CR and a line feed, or the block's end), and
// its split is what SplitLogLine makes of those bytes.
inline ReaderOutcome ReadAllLines(ILogSource& source, std::size_t nBlockSize) {
    ReaderOutcome outcome;
    const std::atomic<bool> bStop{false};
    CLogReader reader(source, bStop, nullptr, nBlockSize);
    const auto fault = [&outcome](std::string_view text) {
        if (outcome.strFault.empty())
            outcome.strFault =
                "line " + std::to_string(outcome.vecLines.size()) + ": " + std::string(text);
    };
    while (const CLogReader::Block* pBlock = reader.NextBlock()) {
        const std::string_view data(pBlock->arrData.begin(), pBlock->nLineBytes);
        std::size_t nPos = 0;
        for (std::size_t i = 0; i < pBlock->vecRecords.size(); ++i) {
            const LineRecord& record = pBlock->vecRecords[i];
            if (i == 0 && pBlock->bOverlongFirst) {
                if (record.bWellFormed) fault("an overlong line taken as well-formed");
                outcome.vecLines.push_back({"", record.nLength});
                continue;
            }
            if (nPos + record.nLength > data.size()) {
                fault("runs past its block");
                return outcome;
            }
            const std::string_view line = data.substr(nPos, record.nLength);
            const std::string_view rest = data.substr(nPos + record.nLength);
            std::size_t nEnd = 0;  // the bytes that end the line
            if (rest.starts_with("\r\n")) {
                nEnd = 2;
            } else if (rest.starts_with('\n')) {
                nEnd = 1;
            } else if (!rest.empty()) {
                fault("ends before its line feed");
            }
            ParsedLine parsed;
            const bool bWellFormed = SplitLogLine(line, parsed);
            if (bWellFormed != record.bWellFormed) {
                fault("split differently");
            } else if (bWellFormed && (parsed.host != record.parsed.host ||
                                       parsed.nStatus != record.parsed.nStatus ||
                                       parsed.nSize != record.parsed.nSize ||
                                       record.nHostHash != HashBytes(parsed.host))) {
                fault("fields differ from its bytes' split");
            }
            outcome.vecLines.push_back({std::string(line), 0});
            nPos += record.nLength + nEnd;
        }
        if (nPos != data.size()) fault("the block's records leave bytes over");
    }
    outcome.endStatus = reader.EndStatus();
    return outcome;
}

// The lines of one log's text, found the plainest way: every LF ends a line, one CR right before
// it is not part of the line, and what follows the last LF is a line when there is any. A line
// longer than CLogReader::kMaxLineBytes keeps only its length.
inline void AppendPlainLines(std::string_view text, std::vector<ReaderLine>& lines) {
    while (!text.empty()) {
        const std::size_t nLf = text.find('\n');
        std::string_view line = text.substr(0, nLf);
        if (nLf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (line.size() > CLogReader::kMaxLineBytes) {
            lines.push_back({"", line.size()});
        } else {
            lines.push_back({std::string(line), 0});
        }
        text.remove_prefix(nLf == std::string_view::npos ? text.size() : nLf + 1);
    }
}

inline std::vector<ReaderLine> PlainLines(const std::vector<std::string>& logs) {
    std::vector<ReaderLine> lines;
    for (const std::string& text : logs) AppendPlainLines(text, lines);
    return lines;
}

}  // namespace quelbrin::test
