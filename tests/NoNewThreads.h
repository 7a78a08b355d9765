#pragma once

#include <pthread.h>

#include <cstddef>
#include <stdexcept>

namespace quelbrin {

// While it lives, no new thread can start in this process: every thread would get a stack far
// larger than any address space, so pthread_create fails with EAGAIN as it does when a process
// runs out of memory (ulimit -v) or of threads (RLIMIT_NPROC), and std::thread throws.
class CNoNewThreads {
public:
    CNoNewThreads() {
        if (pthread_getattr_default_np(&m_saved) != 0) throw std::runtime_error("no defaults");
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t{1} << 50);
        const int nError = pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
        if (nError != 0) throw std::runtime_error("cannot change the thread defaults");
    }
    ~CNoNewThreads() {
        pthread_setattr_default_np(&m_saved);
        pthread_attr_destroy(&m_saved);
    }
    CNoNewThreads(const CNoNewThreads&) = delete;
    CNoNewThreads& operator=(const CNoNewThreads&) = delete;

private:
    pthread_attr_t m_saved;
};

}  // namespace quelbrin
