#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace quelbrin {

// A log read as a stream of lines, in large blocks with plain read(2): regular files, pipes and
// FIFOs alike. No mapping, so a file truncated while it is read ends early instead of faulting,
// and one that grows is read to its new end.
//
// A line is the bytes up to the next LF, without the LF and without a CR directly before it.
// A last line without LF is still a line. Every other byte, NUL and Ctrl-Z included, is data.
class CLogFile {
public:
    CLogFile() = default;
    ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // False when the file cannot be opened for reading or is a directory.
    bool Open(const std::string& strPath);
    // The length of a regular file when it was opened; 0 for a stream.
    std::int64_t Size() const noexcept { return m_nSize; }

    enum class ReadResult { kEnd, kStopped, kError };

    // Calls onLine(std::string_view) for every line until the end of the data, a read error,
    // onLine returning false, or bStop being set while a stream waits for data.
    template <typename OnLine>
    ReadResult ForEachLine(OnLine&& onLine, const std::atomic<bool>& bStop);

private:
    enum class FillResult { kData, kEnd, kStopped, kError };
    // Reads more data behind the unconsumed bytes [m_nBegin, m_nEnd), moving or growing the
    // buffer as needed.
    FillResult Fill(const std::atomic<bool>& bStop);

    int m_fd = -1;
    bool m_bStream = false;
    std::int64_t m_nSize = 0;
    std::unique_ptr<char[]> m_pBuffer;
    std::size_t m_nCapacity = 0;
    std::size_t m_nBegin = 0;  // first unconsumed byte
    std::size_t m_nEnd = 0;    // end of the data read
};

template <typename OnLine>
CLogFile::ReadResult CLogFile::ForEachLine(OnLine&& onLine, const std::atomic<bool>& bStop) {
    std::size_t nScanned = m_nBegin;  // no LF in [m_nBegin, nScanned)
    for (;;) {
        const char* const pBuffer = m_pBuffer.get();
        while (nScanned < m_nEnd) {
            const void* pLf = std::memchr(pBuffer + nScanned, '\n', m_nEnd - nScanned);
            if (pLf == nullptr) {
                nScanned = m_nEnd;
                break;
            }
            const std::size_t nLf = static_cast<std::size_t>(static_cast<const char*>(pLf) - pBuffer);
            std::size_t nLineEnd = nLf;
            if (nLineEnd > m_nBegin && pBuffer[nLineEnd - 1] == '\r') --nLineEnd;
            if (!onLine(std::string_view(pBuffer + m_nBegin, nLineEnd - m_nBegin))) {
                return ReadResult::kStopped;
            }
            m_nBegin = nScanned = nLf + 1;
        }
        const std::size_t nPending = m_nEnd - m_nBegin;
        switch (Fill(bStop)) {
            case FillResult::kData:
                nScanned = m_nBegin + nPending;
                break;
            case FillResult::kEnd:
                if (m_nEnd > m_nBegin) {
                    const std::string_view last(m_pBuffer.get() + m_nBegin, m_nEnd - m_nBegin);
                    m_nBegin = m_nEnd;
                    if (!onLine(last)) return ReadResult::kStopped;
                }
                return ReadResult::kEnd;
            case FillResult::kStopped: return ReadResult::kStopped;
            case FillResult::kError: return ReadResult::kError;
        }
    }
}

}  // namespace quelbrin
