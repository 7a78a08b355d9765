#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quelbrin {

// The name under which a run reads the program's standard input (the report command's "-"):
// descriptor 0 as it is, from where it stands, never opened again by this name. Reopening it
// failed for a socket, for a file that a more privileged parent redirected, and started a file
// over from its beginning.
inline constexpr const char* kStandardInputPath = "/dev/stdin";

// A log opened for reading with plain read(2): regular files, pipes and FIFOs alike. It is never
// mapped, so a file truncated while it is read ends early instead of faulting, and one that grows
// is read to its new end.
class CLogFile {
public:
    CLogFile() = default;
    ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // False when the file cannot be opened for reading or is a directory. kStandardInputPath
    // adopts descriptor 0 instead (see Adopt).
    bool Open(const std::string& strPath);
    // Reads what the open descriptor nFd reads, from where it stands, through a duplicate of it
    // (which shares its position). A regular file is read from its current offset to its end; a
    // pipe, socket or terminal is a stream. Its mode is left as it is (a descriptor the program
    // was given is shared with others), so a stream is polled before every read as any is.
    // False when nFd is not open for reading or is a directory.
    bool Adopt(int nFd);
    // The bytes left to read of a regular file when it was opened (its length, or what follows
    // the adopted descriptor's position); 0 for a stream.
    std::int64_t Size() const noexcept { return m_nSize; }
    // The same for the log `strPath` names (kStandardInputPath for standard input) before it is
    // opened; 0 for a stream or a file that cannot be measured.
    static std::int64_t SizeToRead(const std::string& strPath);

    enum class ReadStatus { kData, kEnd, kStopped, kError };
    // Reads up to nCapacity bytes into pBuffer and adds their number to nRead. Asks shouldStop()
    // before every read; a stream may stay silent for ever (a FIFO nobody writes), so it is
    // waited for in slices, asking shouldStop() between them.
    ReadStatus Read(char* pBuffer, std::size_t nCapacity, std::size_t& nRead,
                    const std::function<bool()>& shouldStop);

private:
    // Keeps m_fd, as opened or duplicated, if it reads a file or a stream; else closes it.
    bool TakeDescriptor();

    int m_fd = -1;
    bool m_bStream = false;
    std::int64_t m_nSize = 0;
};

}  // namespace quelbrin
