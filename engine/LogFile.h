#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quelbrin {

// A log opened for reading with plain read(2): regular files, pipes and FIFOs alike. It is never
// mapped, so a file truncated while it is read ends early instead of faulting, and one that grows
// is read to its new end.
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

    enum class ReadStatus { kData, kEnd, kStopped, kError };
    // Reads up to nCapacity bytes into pBuffer and adds their number to nRead. Asks shouldStop()
    // before every read; a stream may stay silent for ever (a FIFO nobody writes), so it is
    // waited for in slices, asking shouldStop() between them.
    ReadStatus Read(char* pBuffer, std::size_t nCapacity, std::size_t& nRead,
                    const std::function<bool()>& shouldStop);

private:
    int m_fd = -1;
    bool m_bStream = false;
    std::int64_t m_nSize = 0;
};

}  // namespace quelbrin
