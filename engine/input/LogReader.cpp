#include "engine/input/LogReader.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "engine/lines/LineSearch.h"

namespace quelbrin {

CLogReader::CLogReader(ILogSource& source, const std::atomic<bool>& bStop,
                       const CFieldReader* pFields, std::size_t nBlockSize)
    : m_source(source),
      m_bStop(bStop),
      m_nBlockSize(std::max<std::size_t>(nBlockSize, 1)),
      m_pFields(pFields != nullptr && pFields->ReadsFields() ? pFields : nullptr),
      m_shouldStop([this] { return m_bCancelled.load() || m_bStop.load(); }),
      m_thread([this] { ReadLoop(); }) {}

CLogReader::~CLogReader() {
    {
        std::lock_guard lock(m_mutex);
        m_bCancelled = true;
    }
    m_cvChanged.notify_all();
    m_thread.join();
}

std::unique_ptr<CLogReader::Block> CLogReader::TakeFreeBlock() {
    std::lock_guard lock(m_mutex);
    if (m_vecFree.empty()) return std::make_unique<Block>();
    std::unique_ptr<Block> pBlock = std::move(m_vecFree.back());
    m_vecFree.pop_back();
    return pBlock;
}

CLogFile::ReadStatus CLogReader::FillBlock(Block& block) {
    // Room for the carried start of a line and then some; a block that grew for a long line
    // earlier is given back, so that memory follows the lines being read now.
    const std::size_t nWanted =
        std::max(m_nBlockSize, std::min(2 * m_vecCarry.size(), kMaxLineBytes + 1));
    if (block.nCapacity < nWanted || block.nCapacity > 2 * nWanted) {
        block.arrData = {};
        // The lines' searches may read kLinePadding bytes past the data.
        block.arrData = CZeroedArray<char>(nWanted + kLinePadding);
        block.nCapacity = nWanted;
    }
    if (!m_vecCarry.empty())
        std::memcpy(block.arrData.begin(), m_vecCarry.data(), m_vecCarry.size());
    block.nUsed = m_vecCarry.size();
    block.bOverlongFirst = false;
    block.nOverlongLength = 0;
    block.nLog = m_nLog;
    std::size_t nScanned = block.nUsed;  // the carried bytes hold no LF

    CLogFile::ReadStatus status = CLogFile::ReadStatus::kData;
    for (;;) {
        if (m_bSkipping) {
            if (SkipOverlongLine(block, status)) break;
            continue;
        }
        if (block.nUsed == block.nCapacity) {
            // The block is one unfinished line (a block with a LF in it ends at that read). A CR
            // at its end is not the line's if a LF comes next: the line may still be one of the
            // cap, which the block then grows by a byte to hold with its CR.
            const bool bEndsInCr = block.arrData[block.nUsed - 1] == '\r';
            if (block.nUsed - (bEndsInCr ? 1 : 0) > kMaxLineBytes) {
                // Too long to be a log line: count it without keeping it.
                m_bSkipping = true;
                m_nSkippedLength = block.nUsed;
                m_bSkippedEndsInCr = bEndsInCr;
                block.nUsed = 0;
                continue;
            }
            const std::size_t nBigger =
                std::min(2 * block.nCapacity, kMaxLineBytes + (bEndsInCr ? 2 : 1));
            CZeroedArray<char> bigger(nBigger + kLinePadding);
            std::memcpy(bigger.begin(), block.arrData.begin(), block.nUsed);
            block.arrData = std::move(bigger);
            block.nCapacity = nBigger;
        }
        status = m_source.Read(block.arrData.begin() + block.nUsed, block.nCapacity - block.nUsed,
                               block.nUsed, m_shouldStop);
        if (status != CLogFile::ReadStatus::kData) break;
        // Stop at the first read that completes a line: the block then holds at least one.
        if (std::memchr(block.arrData.begin() + nScanned, '\n', block.nUsed - nScanned) != nullptr)
            break;
        nScanned = block.nUsed;
    }

    if (status == CLogFile::ReadStatus::kData || status == CLogFile::ReadStatus::kError) {
        // The last LF lies within the last read, so the backward search is short. Before a read
        // error (damaged compressed data) the whole lines read so far still count.
        const std::size_t nLastLf =
            std::string_view(block.arrData.begin(), block.nUsed).rfind('\n');
        block.nLineBytes = nLastLf == std::string_view::npos ? 0 : nLastLf + 1;
    } else if (status == CLogFile::ReadStatus::kEnd) {
        // At the end of a log, an unterminated last line is a line too, also when another log
        // follows: the block ends here, and the next one starts with the next log's text.
        if (m_bSkipping) {
            m_bSkipping = false;
            block.bOverlongFirst = true;
            block.nOverlongLength = m_nSkippedLength;
        }
        block.nLineBytes = block.nUsed;
        status = m_source.NextLog();
        ++m_nLog;
    } else {
        block.nLineBytes = 0;
    }
    block.nCompressedOffset = m_source.CompressedOffset();
    m_vecCarry.assign(block.arrData.begin() + block.nLineBytes,
                      block.arrData.begin() + block.nUsed);
    return status;
}

bool CLogReader::SkipOverlongLine(Block& block, CLogFile::ReadStatus& status) {
    char* const pData = block.arrData.begin();
    std::size_t nRead = 0;
    status = m_source.Read(pData, block.nCapacity, nRead, m_shouldStop);
    if (status != CLogFile::ReadStatus::kData) return true;
    const char* pLf = static_cast<const char*>(std::memchr(pData, '\n', nRead));
    if (pLf == nullptr) {
        m_nSkippedLength += nRead;
        m_bSkippedEndsInCr = pData[nRead - 1] == '\r';
        return false;
    }
    const std::size_t nBeforeLf = static_cast<std::size_t>(pLf - pData);
    m_nSkippedLength += nBeforeLf;
    if (nBeforeLf > 0) m_bSkippedEndsInCr = pLf[-1] == '\r';
    // A CR before the LF is not part of the line, as for every other line.
    block.bOverlongFirst = true;
    block.nOverlongLength = m_nSkippedLength - (m_bSkippedEndsInCr ? 1 : 0);
    m_bSkipping = false;
    // The bytes after the LF start the next lines.
    block.nUsed = nRead - nBeforeLf - 1;
    std::memmove(pData, pLf + 1, block.nUsed);
    return true;
}

void CLogReader::ReadLoop() {
    try {
        ReadBlocks();
    } catch (...) {
        // Out of memory, most likely. The run must end as a failure, not wait for blocks that
        // will never be split.
        std::lock_guard lock(m_mutex);
        m_bEnded = true;
        m_bFailed = true;
        m_endStatus = CLogFile::ReadStatus::kError;
        m_cvChanged.notify_all();
    }
}

void CLogReader::ReadBlocks() {
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // Read ahead while there is room; with the queue full, help splitting from its back
            // while the consumer splits from its front.
            m_cvChanged.wait(lock, [this] {
                if (m_bCancelled || m_dequeBlocks.size() < kBlocksInFlight) return true;
                for (const auto& pBlock : m_dequeBlocks) {
                    if (pBlock->state == Block::State::kRead) return true;
                }
                return false;
            });
            if (m_bCancelled) return;
            if (m_dequeBlocks.size() >= kBlocksInFlight) {
                SplitWaitingBlock(lock, Pick::kNewest, m_readerKeys);
                continue;
            }
        }

        std::unique_ptr<Block> pBlock = TakeFreeBlock();
        const CLogFile::ReadStatus status = FillBlock(*pBlock);
        std::unique_lock lock(m_mutex);
        if (pBlock->nLineBytes > 0 || pBlock->bOverlongFirst) {
            pBlock->state = Block::State::kRead;
            m_dequeBlocks.push_back(std::move(pBlock));
        } else {
            m_vecFree.push_back(std::move(pBlock));
        }
        if (status != CLogFile::ReadStatus::kData) {
            m_bEnded = true;
            m_endStatus = status;
        }
        m_cvChanged.notify_all();
        if (m_bEnded) {
            while (!m_bCancelled && SplitWaitingBlock(lock, Pick::kNewest, m_readerKeys)) {
            }
            return;
        }
    }
}

bool CLogReader::SplitWaitingBlock(std::unique_lock<std::mutex>& lock, Pick pick,
                                   KeyTallyIndexes& keys) {
    const std::size_t nBlocks = m_dequeBlocks.size();
    for (std::size_t i = 0; i < nBlocks; ++i) {
        Block& block = *m_dequeBlocks[pick == Pick::kOldest ? i : nBlocks - 1 - i];
        if (block.state != Block::State::kRead) continue;
        // The deque owns the block until the consumer is done with it, which is after it is split.
        block.state = Block::State::kSplitting;
        lock.unlock();
        SplitBlock(block, keys);
        lock.lock();
        block.state = Block::State::kSplit;
        m_cvChanged.notify_all();
        return true;
    }
    return false;
}

void CLogReader::SplitBlock(Block& block, KeyTallyIndexes& keys) const {
    // A block of a large log gets a huge page of records at once, which holds the lines of a
    // block unless they average under 36 bytes; growing there step by step touched each 4 KiB
    // page anew.
    const bool bLarge = block.nLineBytes >= kBlockSize / 2;
    if (bLarge && block.vecRecords.capacity() < kHugePageBytes / sizeof(LineRecord))
        block.vecRecords.reserve(kHugePageBytes / sizeof(LineRecord));
    block.vecRecords.clear();
    if (block.bOverlongFirst) {
        LineRecord& record = block.vecRecords.emplace_back();
        record.nLength = block.nOverlongLength;
        record.bWellFormed = false;
    }
    const std::string_view lines(block.arrData.begin(), block.nLineBytes);
    if (m_pFields == nullptr) {
        AppendLineRecords(lines, block.vecRecords);
    } else {
        block.marks.Clear();
        AppendLineRecords(lines, block.vecRecords, *m_pFields, block.marks, keys);
    }
    FindTimeSpan(lines, block.span);
}

namespace {

// The line that ends at pLineEnd (its LF when bAtLf, else the end of the text), without a CR
// before that LF.
std::string_view LineBefore(const char* pBegin, const char* pLineEnd, bool bAtLf) {
    const void* pLf = pLineEnd == pBegin
                          ? nullptr
                          : memrchr(pBegin, '\n', static_cast<std::size_t>(pLineEnd - pBegin));
    const char* pStart = pLf != nullptr ? static_cast<const char*>(pLf) + 1 : pBegin;
    if (bAtLf && pLineEnd > pStart && pLineEnd[-1] == '\r') --pLineEnd;
    return {pStart, static_cast<std::size_t>(pLineEnd - pStart)};
}

// The time of a well-formed line, if it can be read.
bool LineTime(std::string_view line, std::size_t nReadable, LogTime& time) {
    ParsedLine parsed;
    LineMarks marks;
    return SplitLogLine(line, nReadable, parsed, marks) && marks.nOpen < marks.nClose &&
           ParseLogTime(line.substr(marks.nOpen + 1, marks.nClose - marks.nOpen - 1), time);
}

// The splitting loop, once as it runs without panels and once reading the fields as well.
template <bool kFields>
[[gnu::always_inline]] inline void AppendRecords(std::string_view lines, LineRecords& records,
                                                 const CFieldReader* pReader, CBlockMarks* pMarks,
                                                 KeyTallyIndexes* pKeys) {
    LineFields fields;  // the line's, read here and noted in the marks
    if constexpr (kFields) {
        if (pReader->TalliesKeys()) pKeys->Start(pMarks->Keys());
    }
    const std::size_t nFirst = records.size();
    const char* const pEnd = lines.data() + lines.size();
    for (const char* p = lines.data(); p < pEnd;) {
        const char* pLf =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(pEnd - p)));
        const char* pNext = pLf != nullptr ? pLf + 1 : pEnd;
        const char* pLineEnd = pLf != nullptr ? pLf : pEnd;
        if (pLf != nullptr && pLineEnd > p && pLineEnd[-1] == '\r') --pLineEnd;
        LineRecord& record = records.emplace_back();
        const std::string_view line(p, static_cast<std::size_t>(pLineEnd - p));
        record.nLength = line.size();
        if constexpr (kFields) {
            LineMarks marks;
            const std::size_t nLine = records.size() - 1;
            record.bWellFormed =
                SplitLogLine(line, static_cast<std::size_t>(pEnd - p), record.parsed, marks);
            if (record.bWellFormed)
                pReader->ReadAndNote(line, record.parsed, marks, nLine, fields, *pMarks, *pKeys);
        } else {
            record.bWellFormed =
                SplitLogLine(line, static_cast<std::size_t>(pEnd - p), record.parsed);
        }
        if (record.bWellFormed) {
            record.nHostHash = HashBytesPadded(record.parsed.host);
            if (record.parsed.host.size() <= sizeof record.szHost) {
                std::memcpy(record.szHost, record.parsed.host.data(), record.parsed.host.size());
            }
        }
        p = pNext;
    }
    // Only now, with the vector at its final size, can the records point into themselves.
    for (std::size_t i = nFirst; i < records.size(); ++i) {
        LineRecord& record = records[i];
        if (record.bWellFormed && record.parsed.host.size() <= sizeof record.szHost) {
            record.parsed.host = std::string_view(record.szHost, record.parsed.host.size());
        }
    }
}

}  // namespace

void AppendLineRecords(std::string_view lines, LineRecords& records) {
    AppendRecords<false>(lines, records, nullptr, nullptr, nullptr);
}

void AppendLineRecords(std::string_view lines, LineRecords& records, const CFieldReader& reader,
                       CBlockMarks& marks, KeyTallyIndexes& keys) {
    AppendRecords<true>(lines, records, &reader, &marks, &keys);
}

void FindTimeSpan(std::string_view lines, LogTimeSpan& span) {
    span = {};
    const char* const pBegin = lines.data();
    const char* const pEnd = pBegin + lines.size();
    // From the front, up to the first line with a readable time.
    const char* p = pBegin;
    const char* pFirstEnd = pBegin;  // where the line of the first time ends
    LogTime time;
    while (p < pEnd) {
        const char* pLf =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(pEnd - p)));
        const char* pLineEnd = pLf != nullptr ? pLf : pEnd;
        const char* pShown =
            pLf != nullptr && pLineEnd > p && pLineEnd[-1] == '\r' ? pLineEnd - 1 : pLineEnd;
        if (LineTime({p, static_cast<std::size_t>(pShown - p)}, static_cast<std::size_t>(pEnd - p),
                     time)) {
            span.Add(time);
            pFirstEnd = pLineEnd;
            break;
        }
        p = pLf != nullptr ? pLf + 1 : pEnd;
    }
    if (!span.bHasTime) return;
    // From the back, down to the line found first: no line is read more than once more.
    const char* pLineEnd = pEnd;
    bool bAtLf = false;
    if (pLineEnd > pBegin && pLineEnd[-1] == '\n') {
        --pLineEnd;
        bAtLf = true;
    }
    while (pLineEnd > pFirstEnd) {
        const std::string_view line = LineBefore(pBegin, pLineEnd, bAtLf);
        if (LineTime(line, static_cast<std::size_t>(pEnd - line.data()), time)) {
            span.last = time;
            return;
        }
        pLineEnd = line.data() - 1;  // the LF before the line
        bAtLf = true;
    }
}

const CLogReader::Block* CLogReader::NextBlock() {
    std::unique_lock lock(m_mutex);
    if (m_bFrontHandedOut) {
        m_vecFree.push_back(std::move(m_dequeBlocks.front()));
        m_dequeBlocks.pop_front();
        m_bFrontHandedOut = false;
        m_cvChanged.notify_all();
    }
    for (;;) {
        if (!m_dequeBlocks.empty() && m_dequeBlocks.front()->state == Block::State::kSplit) {
            m_bFrontHandedOut = true;
            return m_dequeBlocks.front().get();
        }
        if ((m_dequeBlocks.empty() && m_bEnded) || m_bFailed) return nullptr;
        if (!SplitWaitingBlock(lock, Pick::kOldest, m_consumerKeys)) m_cvChanged.wait(lock);
    }
}

}  // namespace quelbrin
