#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/LogDecoder.h"
#include "engine/input/LogFacts.h"
#include "engine/input/LogFile.h"
#include "engine/input/LogSource.h"

namespace quelbrin {

// One log file as text: read as it is, or decoded when its first bytes are those of gzip or zstd.
// Decoding happens in the caller's buffer; only the compressed input is buffered here, so memory
// does not grow with the file.
class CLogInput final : public ILogSource {
public:
    // False when the file cannot be opened (see CLogFile::Open).
    bool Open(const std::string& strPath) { return m_file.Open(strPath); }
    std::int64_t Size() const noexcept { return m_file.Size(); }

    CLogFile::ReadStatus Read(char* pBuffer, std::size_t nCapacity, std::size_t& nRead,
                              const std::function<bool()>& shouldStop) override;
    std::int64_t CompressedOffset() const override;
    // The bytes taken from the file so far, whether they were decoded or not.
    std::int64_t FileOffset() const noexcept;
    bool IsDecoding() const noexcept { return m_pDecoder != nullptr; }
    // After Read returned kError: see ILogDecoder::RefusedWindow.
    std::uint64_t RefusedWindow() const { return m_pDecoder ? m_pDecoder->RefusedWindow() : 0; }

    static constexpr std::size_t kInputSize = 256 << 10;

private:
    // Reads until the format can be told, and picks the decoder.
    CLogFile::ReadStatus Recognise(const std::function<bool()>& shouldStop);
    // Appends what the file has next to the buffered input, after moving the rest to its front.
    CLogFile::ReadStatus ReadInput(const std::function<bool()>& shouldStop);
    CLogFile::ReadStatus Decode(char* pBuffer, std::size_t nCapacity, std::size_t& nRead,
                                const std::function<bool()>& shouldStop);

    CLogFile m_file;
    bool m_bRecognised = false;
    std::unique_ptr<ILogDecoder> m_pDecoder;
    std::unique_ptr<std::uint8_t[]> m_pInput;
    std::size_t m_nInputBegin = 0;
    std::size_t m_nInputEnd = 0;
    bool m_bFileEnded = false;
    std::int64_t m_nFileRead = 0;
};

// The logs of one run, read one after the other: Read reads the current log to its end, NextLog
// moves on to the next. The reader ends a line at each log's end and numbers the lines on across
// them. Each log is plain, gzip or zstd on its own.
class CLogInputChain final : public ILogSource {
public:
    explicit CLogInputChain(std::vector<std::string> vecPaths);

    // Opens the first log; false when it cannot be opened. The others are opened when reached.
    bool Open();
    // The sum of the lengths of the logs that are regular files.
    std::int64_t Size() const noexcept { return m_nSize; }

    CLogFile::ReadStatus Read(char* pBuffer, std::size_t nCapacity, std::size_t& nRead,
                              const std::function<bool()>& shouldStop) override;
    std::int64_t CompressedOffset() const override;
    CLogFile::ReadStatus NextLog() override;
    // The log being read, or the one that failed once Read or NextLog returned kError.
    const std::string& CurrentPath() const { return m_vecPaths[m_nCurrent]; }
    // After Read returned kError: see ILogDecoder::RefusedWindow.
    std::uint64_t RefusedWindow() const { return m_pInput->RefusedWindow(); }
    // Before Open: also records the LogFacts of each log (a digest of its text, its ends).
    void RecordFacts() { m_pFacts = std::make_unique<CLogFactsRecorder>(); }
    // The facts recorded, one per log begun; empty unless RecordFacts was called.
    std::vector<LogFacts> TakeFacts() {
        return m_pFacts ? m_pFacts->Take() : std::vector<LogFacts>{};
    }

private:
    std::vector<std::string> m_vecPaths;
    std::size_t m_nCurrent = 0;
    std::unique_ptr<CLogInput> m_pInput;
    std::int64_t m_nSize = 0;
    std::int64_t m_nDoneOffset = 0;  // the on-disk bytes of the logs before the current one
    bool m_bDecoded = false;         // whether any log so far was decoded
    std::unique_ptr<CLogFactsRecorder> m_pFacts;
};

}  // namespace quelbrin
