#include "engine/LogFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quelbrin {
namespace {

constexpr std::size_t kBlockSize = 256 * 1024;  // stays in the L2 cache while it is parsed
constexpr int kStopPollMs = 100;

}  // namespace

CLogFile::~CLogFile() {
    if (m_fd >= 0) ::close(m_fd);
}

bool CLogFile::Open(const std::string& strPath) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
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
    m_nCapacity = kBlockSize;
    m_pBuffer = std::make_unique_for_overwrite<char[]>(m_nCapacity);
    m_nBegin = m_nEnd = 0;
    return true;
}

CLogFile::FillResult CLogFile::Fill(const std::atomic<bool>& bStop) {
    const std::size_t nPending = m_nEnd - m_nBegin;
    if (nPending * 2 > m_nCapacity) {
        // A line longer than half the buffer: double it so that reads stay large.
        auto pBigger = std::make_unique_for_overwrite<char[]>(m_nCapacity * 2);
        std::memcpy(pBigger.get(), m_pBuffer.get() + m_nBegin, nPending);
        m_pBuffer = std::move(pBigger);
        m_nCapacity *= 2;
    } else if (m_nBegin > 0) {
        std::memmove(m_pBuffer.get(), m_pBuffer.get() + m_nBegin, nPending);
    }
    m_nBegin = 0;
    m_nEnd = nPending;

    for (;;) {
        if (m_bStream) {
            // A pipe may stay silent for ever: wait in slices so that a stop is noticed.
            pollfd pfd{m_fd, POLLIN, 0};
            const int nReady = ::poll(&pfd, 1, kStopPollMs);
            if (nReady < 0 && errno != EINTR) return FillResult::kError;
            if (nReady <= 0) {
                if (bStop.load(std::memory_order_relaxed)) return FillResult::kStopped;
                continue;
            }
        }
        const ssize_t nRead = ::read(m_fd, m_pBuffer.get() + m_nEnd, m_nCapacity - m_nEnd);
        if (nRead > 0) {
            m_nEnd += static_cast<std::size_t>(nRead);
            return FillResult::kData;
        }
        if (nRead == 0) return FillResult::kEnd;
        if (errno != EINTR && errno != EAGAIN) return FillResult::kError;
    }
}

}  // namespace quelbrin
