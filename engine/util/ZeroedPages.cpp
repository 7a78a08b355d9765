#include "engine/util/ZeroedPages.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace quelbrin {
namespace {

void* ZeroedHeapBytes(std::size_t nBytes) {
    void* p = std::calloc(nBytes == 0 ? 1 : nBytes, 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

#if defined(__linux__)

// Below half a huge page the system's own zeroed allocation is as good. From there on, the
// mapping is placed on a huge-page boundary (the kernel only backs aligned 2 MiB ranges with huge
// pages) and its length rounded up to whole huge pages: a megabyte in 4 KiB pages is 256 page
// faults, which under a hypervisor cost more than the memory the rounding adds.
void* AllocateZeroedPages(std::size_t nBytes) {
    if (nBytes < kHugePageBytes / 2) return ZeroedHeapBytes(nBytes);
    if (nBytes > SIZE_MAX - 2 * kHugePageBytes) throw std::bad_alloc();
    const std::size_t nLength = (nBytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    void* pMapped = mmap(nullptr, nLength + kHugePageBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pMapped == MAP_FAILED) throw std::bad_alloc();
    // The aligned range as an offset into the mapping: pointers stay pointers.
    const std::size_t nHead =
        (kHugePageBytes - reinterpret_cast<std::uintptr_t>(pMapped) % kHugePageBytes) %
        kHugePageBytes;
    char* const p = static_cast<char*>(pMapped) + nHead;
    // Give back the slack on both sides of the aligned range.
    if (nHead > 0) munmap(pMapped, nHead);
    const std::size_t nTail = kHugePageBytes - nHead;
    if (nTail > 0) munmap(p + nLength, nTail);
    // Only advice: without huge pages the memory is the same, just slower to reach.
    madvise(p, nLength, MADV_HUGEPAGE);
    return p;
}

void FreeZeroedPages(void* p, std::size_t nBytes) noexcept {
    if (nBytes < kHugePageBytes / 2) {
        std::free(p);
        return;
    }
    munmap(p, (nBytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1));
}

#else

void* AllocateZeroedPages(std::size_t nBytes) {
    return ZeroedHeapBytes(nBytes);
}

void FreeZeroedPages(void* p, std::size_t) noexcept {
    std::free(p);
}

#endif

}  // namespace quelbrin
