#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace quelbrin {

// Zero-filled memory straight from the system, for the large arrays of the host table and the
// tables' rows. Where the system offers them, it is backed by huge pages: a table of a few hundred
// thousand hosts is spread over far more 4 KiB pages than the TLB holds, and under a hypervisor
// every TLB miss is a nested page walk, so a lookup would otherwise wait for the page tables as
// well as the data. Pages are zeroed by the system when first touched, so an unused tail costs
// nothing.
void* AllocateZeroedPages(std::size_t nBytes);  // throws std::bad_alloc
// The size of a huge page: an allocation from half of it up is rounded up to whole ones.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
void FreeZeroedPages(void* p, std::size_t nBytes) noexcept;

// A fixed-size array of trivially copyable T, zero-filled, in such pages.
template <class T>
class CZeroedArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    CZeroedArray() noexcept = default;
    explicit CZeroedArray(std::size_t nSize)
        : m_p(static_cast<T*>(AllocateZeroedPages(nSize * sizeof(T)))), m_nSize(nSize) {}
    ~CZeroedArray() {
        if (m_p != nullptr) FreeZeroedPages(m_p, m_nSize * sizeof(T));
    }
    CZeroedArray(CZeroedArray&& other) noexcept
        : m_p(std::exchange(other.m_p, nullptr)), m_nSize(std::exchange(other.m_nSize, 0)) {}
    CZeroedArray& operator=(CZeroedArray&& other) noexcept {
        CZeroedArray moved(std::move(other));
        swap(moved);
        return *this;
    }
    CZeroedArray(const CZeroedArray&) = delete;
    CZeroedArray& operator=(const CZeroedArray&) = delete;

    void swap(CZeroedArray& other) noexcept {
        std::swap(m_p, other.m_p);
        std::swap(m_nSize, other.m_nSize);
    }
    std::size_t size() const noexcept { return m_nSize; }
    T& operator[](std::size_t i) const noexcept { return m_p[i]; }
    T* begin() const noexcept { return m_p; }
    T* end() const noexcept { return m_p + m_nSize; }

private:
    T* m_p = nullptr;
    std::size_t m_nSize = 0;
};

// The same pages for a std::vector of a large table's records, which a sort then reads in random
// order.
template <class T>
struct CZeroedAllocator {
    using value_type = T;
    CZeroedAllocator() noexcept = default;
    template <class U>
    CZeroedAllocator(const CZeroedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateZeroedPages(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeZeroedPages(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const CZeroedAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace quelbrin
