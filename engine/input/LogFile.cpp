#include "engine/input/LogFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quelbrin {
namespace {

constexpr int kStopPollMs = 100;

}  // namespace

CLogFile::~CLogFile() {
    if (m_fd >= 0) ::close(m_fd);
}

bool CLogFile::Open(const std::string& strPath) {
    if (strPath == kStandardInputPath) return Adopt(STDIN_FILENO);
    if (m_fd >= 0) ::close(m_fd);
    // Without O_NONBLOCK, opening a FIFO waits for a writer with no way to stop; with it, the
    // open returns at once and Read waits for data in slices that ask whether to stop.
    m_fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    return TakeDescriptor();
}

bool CLogFile::Adopt(int nFd) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = ::fcntl(nFd, F_DUPFD_CLOEXEC, 0);
    // Opened for writing only, the descriptor could not be read from.
    const int nFlags = m_fd >= 0 ? ::fcntl(m_fd, F_GETFL) : -1;
    if (nFlags < 0 || (nFlags & O_ACCMODE) == O_WRONLY) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        return false;
    }
    return TakeDescriptor();
}

bool CLogFile::TakeDescriptor() {
    if (m_fd < 0) return false;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_bStream = !S_ISREG(st.st_mode);
    m_nSize = 0;
    if (!m_bStream) {
        // An adopted file is read from where it stands; an opened one stands at its start.
        const off_t nOffset = ::lseek(m_fd, 0, SEEK_CUR);
        m_nSize = std::max<std::int64_t>(st.st_size - std::max<off_t>(nOffset, 0), 0);
        ::posix_fadvise(m_fd, std::max<off_t>(nOffset, 0), 0, POSIX_FADV_SEQUENTIAL);
    }
    return true;
}

std::int64_t CLogFile::SizeToRead(const std::string& strPath) {
    // Measured without opening: a FIFO's writer could see its only reader come and go.
    struct stat st {};
    const bool bStdin = strPath == kStandardInputPath;
    if ((bStdin ? ::fstat(STDIN_FILENO, &st) : ::stat(strPath.c_str(), &st)) != 0 ||
        !S_ISREG(st.st_mode)) {
        return 0;
    }
    const off_t nOffset = bStdin ? std::max<off_t>(::lseek(STDIN_FILENO, 0, SEEK_CUR), 0) : 0;
    return std::max<std::int64_t>(st.st_size - nOffset, 0);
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
