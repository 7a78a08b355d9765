#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/input/LogFile.h"
#include "engine/input/LogSource.h"
#include "engine/lines/LineFields.h"
#include "engine/lines/LogTime.h"
#include "engine/tables/LogStatistics.h"
#include "engine/util/ZeroedPages.h"

namespace quelbrin {

// One line of the log, split but not yet counted.
struct LineRecord {
    std::size_t nLength = 0;  // without the line feed and a carriage return before it
    ParsedLine parsed;        // the host points into szHost or into the block's data
    std::uint64_t nHostHash = 0;
    bool bWellFormed = false;
    // A short host is copied here, so that counting reads the records front to back and does
    // not go back to the block's data, which the other core may have split.
    char szHost[23];
};

// A block's records. They come from huge pages: a block's are over a megabyte, and in 4 KiB pages
// the first touch of each page cost as much as splitting a tenth of the log.
using LineRecords = std::vector<LineRecord, CZeroedAllocator<LineRecord>>;

// Splits `lines` (whole lines, the last one possibly without its LF, followed by kLinePadding
// readable bytes) into records appended to `records`. A short host is copied into its record, which
// the records' vector therefore must not outgrow: a host view stays valid until the vector next
// changes.
void AppendLineRecords(std::string_view lines, LineRecords& records);
// The same, also reading each well-formed line's fields: into `marks` what the filter, the time
// panel and the keyed panels need (see CFieldReader::ReadAndNote), the keys through the calling
// thread's indexes. `marks` must be cleared for new `lines`: they keep pointers into the last.
void AppendLineRecords(std::string_view lines, LineRecords& records, const CFieldReader& reader,
                       CBlockMarks& marks, KeyTallyIndexes& keys);
// The first and last readable time of the well-formed lines in `lines`, as `span` (which is
// reset). Reads lines from the front up to the first readable time and from the back down to
// the last one, so a block usually costs two lines.
void FindTimeSpan(std::string_view lines, LogTimeSpan& span);

// Reads a log in large blocks on a thread of its own and splits each block into LineRecords.
// Both that thread and the consumer split blocks whenever they have nothing else to do; the
// consumer receives the blocks in file order, so counting stays strictly sequential while the
// expensive part of parsing runs on both cores.
//
// A line is the bytes up to the next LF, without the LF and without a CR directly before it; the
// end of each log ends a line too (a last line without LF is still a line, and of several logs it
// never runs on into the next); every other byte (NUL, Ctrl-Z) is data. A line of more
// than kMaxLineBytes is not a log line: it is read past without being kept and handed on as a
// malformed line of its length, so that memory never follows the input's longest line.
class CLogReader {
public:
    struct Block {
        // From huge pages, as the records (a megabyte in 4 KiB pages took 256 page faults);
        // kLinePadding bytes longer than nCapacity, which nothing is read into.
        CZeroedArray<char> arrData;
        std::size_t nCapacity = 0;
        std::size_t nUsed = 0;       // bytes read into arrData
        std::size_t nLineBytes = 0;  // the leading bytes that form whole lines
        // An overlong line, which was skipped, comes before the lines in arrData.
        bool bOverlongFirst = false;
        std::size_t nOverlongLength = 0;
        LineRecords vecRecords;
        // With fields to read (see the constructor): what the filter and the panels need of them.
        CBlockMarks marks;
        // The first and last readable time of the block's well-formed lines.
        LogTimeSpan span;
        // Which of the run's logs the lines are from (0 for the first): a block never holds
        // lines of two logs.
        std::size_t nLog = 0;
        std::int64_t nCompressedOffset = -1;  // the source's, once this block was read
        enum class State { kRead, kSplitting, kSplit } state = State::kRead;
    };

    // Starts reading `source` in blocks of nBlockSize bytes (more while a line is longer). A
    // stream waiting for data gives up once bStop is set. With a field reader that ReadsFields,
    // each block's marks hold what counting needs of its lines' fields; the reader must outlive
    // this object.
    // Small blocks put many block boundaries into a small input, which is how the tests reach
    // the carry-over between blocks.
    CLogReader(ILogSource& source, const std::atomic<bool>& bStop,
               const CFieldReader* pFields = nullptr, std::size_t nBlockSize = kBlockSize);
    // Stops the reading thread and waits for it.
    ~CLogReader();
    CLogReader(const CLogReader&) = delete;
    CLogReader& operator=(const CLogReader&) = delete;

    // The next block in file order, split into lines; nullptr once the data has ended. The
    // block stays valid until the next call.
    const Block* NextBlock();
    // Why the data ended: kEnd, kStopped or kError (also when the reading thread failed, for
    // instance out of memory). Valid once NextBlock returned nullptr.
    CLogFile::ReadStatus EndStatus() const { return m_endStatus; }

    static constexpr std::size_t kBlockSize = 1 << 20;
    // Far above any real log line (servers cap a request line and each header at about 8 KB).
    static constexpr std::size_t kMaxLineBytes = 16 << 20;
    static constexpr std::size_t kBlocksInFlight = 4;

private:
    // The reading thread: ReadBlocks, with any failure turned into the end of the data.
    void ReadLoop();
    void ReadBlocks();
    // Reads the next block, starting with the unfinished line of the previous one. kData while
    // more text may follow, also when a log ended and the next one has been opened.
    CLogFile::ReadStatus FillBlock(Block& block);
    // Splits one block that is waiting, if any; called with the lock held, which it releases
    // while it works. False when no block was waiting. The consumer takes the oldest (it needs
    // it next), the reading thread the newest, so that the two rarely wait for each other.
    enum class Pick { kOldest, kNewest };
    // `keys` are the calling thread's.
    bool SplitWaitingBlock(std::unique_lock<std::mutex>& lock, Pick pick, KeyTallyIndexes& keys);
    void SplitBlock(Block& block, KeyTallyIndexes& keys) const;
    // Reads on through an overlong line. True when the block is ready: the line ended (and what
    // follows its LF is in the block) or the data did (status says how).
    bool SkipOverlongLine(Block& block, CLogFile::ReadStatus& status);
    std::unique_ptr<Block> TakeFreeBlock();

    ILogSource& m_source;
    const std::atomic<bool>& m_bStop;
    const std::size_t m_nBlockSize;
    const CFieldReader* const m_pFields;  // nullptr when no field is read
    std::size_t m_nLog = 0;               // the log being read, counted from 0
    std::atomic<bool> m_bCancelled{false};
    // Asked by every read: the run was stopped, or this reader is going away.
    const std::function<bool()> m_shouldStop;
    std::vector<char> m_vecCarry;  // the unfinished last line of the block read last
    bool m_bSkipping = false;      // inside an overlong line
    std::size_t m_nSkippedLength = 0;
    bool m_bSkippedEndsInCr = false;

    std::mutex m_mutex;
    std::condition_variable m_cvChanged;
    std::deque<std::unique_ptr<Block>> m_dequeBlocks;  // in file order
    std::vector<std::unique_ptr<Block>> m_vecFree;
    bool m_bFrontHandedOut = false;
    bool m_bEnded = false;
    bool m_bFailed = false;  // the reading thread gave up: what is queued will not be finished
    CLogFile::ReadStatus m_endStatus = CLogFile::ReadStatus::kEnd;

    // Each splitting thread's indexes of the keys it tallies.
    KeyTallyIndexes m_readerKeys;
    KeyTallyIndexes m_consumerKeys;

    std::thread m_thread;  // last: starts once everything above exists
};

}  // namespace quelbrin
