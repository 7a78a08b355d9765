#pragma once

#include <atomic>
#include <cstddef>

#include "report/ListCtrlEx.h"

namespace quelbrin {

// Rows built between two looks at the stop flag: a few milliseconds of work.
inline constexpr std::size_t kRowsPerStopCheck = 1 << 12;

inline bool IsStopped(const std::atomic<bool>* pStop) noexcept {
    return pStop != nullptr && pStop->load(std::memory_order_relaxed);
}

// Redraw off while a table is refilled, and on again however the refill ends: an observer hears
// one reset around the whole refill.
class CRedrawOff {
public:
    explicit CRedrawOff(CListCtrlEx& list) : m_list(list) { m_list.SetRedraw(false); }
    ~CRedrawOff() { m_list.SetRedraw(true); }
    CRedrawOff(const CRedrawOff&) = delete;
    CRedrawOff& operator=(const CRedrawOff&) = delete;

private:
    CListCtrlEx& m_list;
};

}  // namespace quelbrin
