#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace quelbrin {

// A detached thread whose end can be queried and waited for with a time limit from any thread.
// The thread shares this object, so it may outlive every other owner: whoever gives up waiting
// can let go of it safely.
class CWorkerThread : public std::enable_shared_from_this<CWorkerThread> {
public:
    // Starts `procedure` on a new thread at once.
    static std::shared_ptr<CWorkerThread> Start(std::function<unsigned()> procedure);

    bool HasEnded() const;
    // Waits until the thread has ended or `timeout` has passed; true when it has ended.
    bool WaitFor(std::chrono::milliseconds timeout) const;
    // Waits without a limit. Returns the procedure's result.
    unsigned Join() const;
    // The procedure's result once it has ended.
    unsigned ExitCode() const;

private:
    CWorkerThread() = default;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cvEnded;
    bool m_bEnded = false;
    unsigned m_nExitCode = 0;
};

}  // namespace quelbrin
