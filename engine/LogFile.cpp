#include "engine/LogFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quelbrin {
namespace {

constexpr int kStopPollMs = 100;

}  // namespace

CLogFile::~CLogFile() {
    if (m_fd >= 0) ::close(m_fd);
}

bool CLogFile::Open(const std::string& strPath) {
    if (m_fd >= 0) ::close(m_fd);
    // Without O_NONBLOCK, opening a FIFO waits for a writer with no way to stop; with it, the
    // open returns at once and Read waits for data in slices that ask whether to stop.
    m_fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0) return false;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_bStream = !S_ISREG(st.st_mode);
    m_nSize = m_bStream ? 0 : static_cast<std::int64_t>(st.st_size);
    if (!m_bStream) ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

CLogFile::ReadStatus CLogFile::Read(char* pBuffer, std::size_t nCapacity, std::size_t& nRead,
                                    const std::function<bool()>& shouldStop) {
    for (;;) {
        // Asked before every read: a stream may deliver data without pause for ever.
        if (shouldStop()) return ReadStatus::kStopped;
        if (m_bStream) {
            pollfd pfd{m_fd, POLLIN, 0};
            const int nReady = ::poll(&pfd, 1, kStopPollMs);
            if (nReady < 0 && errno != EINTR) return ReadStatus::kError;
            // Nothing yet (a FIFO that no writer has opened yet stays here too, not at its end).
            if (nReady <= 0) continue;
        }
        const ssize_t n = ::read(m_fd, pBuffer, nCapacity);
        if (n > 0) {
            nRead += static_cast<std::size_t>(n);
            return ReadStatus::kData;
        }
        if (n == 0) return ReadStatus::kEnd;
        if (errno != EINTR && errno != EAGAIN) return ReadStatus::kError;
    }
}

}  // namespace quelbrin
