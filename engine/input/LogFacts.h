#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quelbrin {

// What a run learns about one of its logs while reading it, beside the statistics: enough to
// recognise the same text later, however the file is named or compressed.
struct LogFacts {
    std::string strPath;           // as the run was given it
    std::int64_t nFileBytes = 0;   // bytes taken from the file, compressed or not
    std::uint64_t nTextBytes = 0;  // bytes of text after decoding
    // XXH3-128 of the whole text, in its canonical (big-endian) byte order.
    std::array<std::uint8_t, 16> arrDigest{};
    std::string strHead;     // the text's first kEdgeBytes bytes (all of a shorter text)
    std::string strTail;     // its last kEdgeBytes bytes
    bool bComplete = false;  // the text was read to its end

    static constexpr std::size_t kEdgeBytes = 64 << 10;
};

// Builds the LogFacts of the logs of a run from their text as the reader takes it, one log after
// the other. The digest costs a few hundredths of a second per GiB; a run pays it only when asked.
class CLogFactsRecorder {
public:
    CLogFactsRecorder();
    ~CLogFactsRecorder();
    CLogFactsRecorder(const CLogFactsRecorder&) = delete;
    CLogFactsRecorder& operator=(const CLogFactsRecorder&) = delete;

    // Starts the next log.
    void Begin(const std::string& strPath);
    // The next bytes of the current log's text.
    void Text(std::string_view text);
    // The current log's text has ended after nFileBytes bytes of its file.
    void End(std::int64_t nFileBytes);
    bool InLog() const noexcept { return m_bInLog; }

    // The logs begun so far, in order; the last one incomplete if its end was not reached.
    std::vector<LogFacts> Take();

private:
    struct Hasher;
    std::unique_ptr<Hasher> m_pHasher;
    std::vector<LogFacts> m_vecLogs;
    bool m_bInLog = false;
};

}  // namespace quelbrin
