// Counts every allocation of the program, so that a benchmark can show that a step allocates
// nothing. Kept apart from the code it measures: there, the compiler could inline these and
// take the free() for a mismatch.
#include "bench/AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> g_nAllocations{0};
}  // namespace

std::uint64_t AllocationCount() {
    return g_nAllocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t nSize) {
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(nSize == 0 ? 1 : nSize)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
