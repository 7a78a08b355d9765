/*
 * Reads log text ahead on a thread of its own and cuts it into line records, which the consumer
 * takes block by block through NextBlock. A block moves from kRead through kSplitting to kSplit;
 * either thread may do the splitting, but blocks leave only from the front of the deque, so file
 * order holds. m_mutex guards the deque, the free list and the block states, while reading and
 * splitting run without it. Used blocks return to the free list with their buffers.
 */
#include "engine/LogReader.h"

#include <cstring>
#include <utility>

namespace quelbrin {

// The thread enters ReadLoop during construction, so every member that the loop uses must be
// declared before m_thread.
CLogReader::CLogReader(ILogSource& source, const std::atomic<bool>& bStop)
    : m_source(source), m_bStop(bStop), m_thread([this] { ReadLoop(); }) {}

CLogReader::~CLogReader() {
    {
        // Setting the flag under the mutex keeps it from falling between ReadLoop's test of its
        // wait condition and its going to sleep, where the notification would be lost and join
        // would hang.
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
    // A carry longer than half of kBlockSize gets a buffer twice its own size, so there is room to
    // read after the copy.
    const std::size_t nWanted = std::max(kBlockSize, 2 * m_vecCarry.size());
    if (block.nCapacity < nWanted) {
        block.pData = std::make_unique_for_overwrite<char[]>(nWanted);
        block.nCapacity = nWanted;
    }
    if (!m_vecCarry.empty()) std::memcpy(block.pData.get(), m_vecCarry.data(), m_vecCarry.size());
    block.nUsed = m_vecCarry.size();
    std::size_t nScanned = block.nUsed;  // the carried bytes hold no LF
    const auto shouldStop = [this] { return m_bCancelled.load() || m_bStop.load(); };

    CLogFile::ReadStatus status = CLogFile::ReadStatus::kData;
    for (;;) {
        if (block.nUsed == block.nCapacity) {
            // One line longer than the block: double it until the line fits.
            auto pBigger = std::make_unique_for_overwrite<char[]>(block.nCapacity * 2);
            std::memcpy(pBigger.get(), block.pData.get(), block.nUsed);
            block.pData = std::move(pBigger);
            block.nCapacity *= 2;
        }
        status = m_source.Read(block.pData.get() + block.nUsed, block.nCapacity - block.nUsed,
                               block.nUsed, shouldStop);
        if (status != CLogFile::ReadStatus::kData) break;
        // Stop at the first read that completes a line: the block then holds at least one.
        if (std::memchr(block.pData.get() + nScanned, '\n', block.nUsed - nScanned) != nullptr)
            break;
        // Remembering what was searched means a very long line is not scanned from its start after
        // each read.
        nScanned = block.nUsed;
    }

    if (status == CLogFile::ReadStatus::kEnd) {
        // At the end, an unterminated last line is a line too.
        block.nLineBytes = block.nUsed;
    } else if (status == CLogFile::ReadStatus::kStopped) {
        // A stopped read yields no lines, so ReadLoop drops this block, even if it holds whole
        // ones.
        block.nLineBytes = 0;
    } else {
        // Before a read error (damaged compressed data) the whole lines still count.
        const void* pLastLf = memrchr(block.pData.get(), '\n', block.nUsed);
        // The count includes the LF: with "ab\ncd" in the block it is 3, and "cd" is carried into
        // the next block. With no LF it is 0 and everything is carried.
        block.nLineBytes = pLastLf == nullptr
                               ? 0
                               : static_cast<std::size_t>(static_cast<const char*>(pLastLf) -
                                                          block.pData.get() + 1);
    }
    // Kept per block, because the source may be further on by the time the consumer gets here.
    block.nCompressedOffset = m_source.CompressedOffset();
    m_vecCarry.assign(block.pData.get() + block.nLineBytes, block.pData.get() + block.nUsed);
    return status;
}

void CLogReader::ReadLoop() {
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
                SplitWaitingBlock(lock, Pick::kNewest);
                continue;
            }
        }

        // No lock is held during the read, so the consumer can go on splitting and taking blocks.
        // Only this thread adds to the deque, so the room found above cannot vanish meanwhile.
        std::unique_ptr<Block> pBlock = TakeFreeBlock();
        const CLogFile::ReadStatus status = FillBlock(*pBlock);
        std::unique_lock lock(m_mutex);
        if (pBlock->nLineBytes > 0) {
            pBlock->state = Block::State::kRead;
            m_dequeBlocks.push_back(std::move(pBlock));
        } else {
            m_vecFree.push_back(std::move(pBlock));
        }
        // The end is recorded under the same lock as the last push, so NextBlock cannot see
        // m_bEnded while that block is still missing.
        if (status != CLogFile::ReadStatus::kData) {
            m_bEnded = true;
            m_endStatus = status;
        }
        m_cvChanged.notify_all();
        if (m_bEnded) {
            while (!m_bCancelled && SplitWaitingBlock(lock, Pick::kNewest)) {
            }
            return;
        }
    }
}

// Expects `lock` held and returns with it held, but releases it while splitting, so callers must
// look at the shared state again after a true result. False means no block was waiting, and the
// lock was never released.
bool CLogReader::SplitWaitingBlock(std::unique_lock<std::mutex>& lock, Pick pick) {
    const std::size_t nBlocks = m_dequeBlocks.size();
    for (std::size_t i = 0; i < nBlocks; ++i) {
        Block& block = *m_dequeBlocks[pick == Pick::kOldest ? i : nBlocks - 1 - i];
        if (block.state != Block::State::kRead) continue;
        // The deque owns the block until the consumer is done with it, which is after it is split.
        block.state = Block::State::kSplitting;
        // The kSplitting mark makes the other thread pass over this block, and the reference
        // survives pushes to the deque, which move only the owning pointers.
        lock.unlock();
        SplitBlock(block);
        lock.lock();
        block.state = Block::State::kSplit;
        m_cvChanged.notify_all();
        return true;
    }
    return false;
}

void CLogReader::SplitBlock(Block& block) {
    block.vecRecords.clear();
    const char* const pData = block.pData.get();
    const char* const pEnd = pData + block.nLineBytes;
    for (const char* p = pData; p < pEnd;) {
        const char* pLf =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(pEnd - p)));
        const char* pNext = pLf != nullptr ? pLf + 1 : pEnd;
        const char* pLineEnd = pLf != nullptr ? pLf : pEnd;
        // A CR is dropped only before an LF: "ab\r\n" has length 2, but an unterminated final
        // "ab\r" keeps its CR and has length 3. The test against p stops an empty first line from
        // reading before the buffer.
        if (pLf != nullptr && pLineEnd > p && pLineEnd[-1] == '\r') --pLineEnd;
        LineRecord& record = block.vecRecords.emplace_back();
        const std::string_view line(p, static_cast<std::size_t>(pLineEnd - p));
        record.nLength = line.size();
        record.bWellFormed = SplitLogLine(line, record.parsed);
        if (record.bWellFormed) {
            record.nHostHash = HashBytes(record.parsed.host);
            if (record.parsed.host.size() <= sizeof record.szHost) {
                std::memcpy(record.szHost, record.parsed.host.data(), record.parsed.host.size());
            }
        }
        p = pNext;
    }
    // Only now, with the vector at its final size, can the records point into themselves.
    for (LineRecord& record : block.vecRecords) {
        if (record.bWellFormed && record.parsed.host.size() <= sizeof record.szHost) {
            record.parsed.host = std::string_view(record.szHost, record.parsed.host.size());
        }
    }
}

// Calling this again recycles the block returned before, so that block and any views into it must
// no longer be used.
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
        // Blocks still queued are delivered before the end is reported, also after a read error.
        if (m_dequeBlocks.empty() && m_bEnded) return nullptr;
        // After splitting a block, look at the front again at once. Otherwise wait for the reader,
        // which is either still reading or splitting the front block itself.
        if (!SplitWaitingBlock(lock, Pick::kOldest)) m_cvChanged.wait(lock);
    }
}

}  // namespace quelbrin
