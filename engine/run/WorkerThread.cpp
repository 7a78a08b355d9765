/*
 * Runs a procedure on a detached thread and records its end and result under one mutex for others
 * to poll or await.
 */
#include "engine/run/WorkerThread.h"

#include <thread>

namespace quelbrin {

std::shared_ptr<CWorkerThread> CWorkerThread::Start(std::function<unsigned()> procedure) {
    std::shared_ptr<CWorkerThread> self(new CWorkerThread());
    // The captured self keeps the mutex and condition variable alive until notify_all returns,
    // whoever else lets go.
    std::thread([self, procedure = std::move(procedure)] {
        unsigned result = 0;
        try {
            result = procedure();
        } catch (...) {
            // A thread that throws would end the program: the run has failed, result 0.
        }
        {
            // One lock covers both writes, so Join never sees the end without its result.
            std::lock_guard lock(self->m_mutex);
            self->m_bEnded = true;
            self->m_nExitCode = result;
        }
        self->m_cvEnded.notify_all();
    }).detach();
    return self;
}

bool CWorkerThread::HasEnded() const {
    std::lock_guard lock(m_mutex);
    return m_bEnded;
}

bool CWorkerThread::WaitFor(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_cvEnded.wait_for(lock, timeout, [this] { return m_bEnded; });
}

unsigned CWorkerThread::Join() const {
    std::unique_lock lock(m_mutex);
    m_cvEnded.wait(lock, [this] { return m_bEnded; });
    return m_nExitCode;
}

unsigned CWorkerThread::ExitCode() const {
    std::lock_guard lock(m_mutex);
    // Still 0 before the end, as after a throw.
    return m_nExitCode;
}

}  // namespace quelbrin
