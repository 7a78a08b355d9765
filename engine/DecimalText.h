#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

namespace quelbrin {

// An integer in decimal, as "%lld" writes it, in a buffer of its own: a loop that writes
// millions of numbers builds no string.
class CDecimalText {
public:
    explicit CDecimalText(std::int64_t n) noexcept { Write(n); }
    explicit CDecimalText(std::uint64_t n) noexcept { Write(n); }
    CDecimalText(const CDecimalText&) = delete;
    CDecimalText& operator=(const CDecimalText&) = delete;

    operator std::string_view() const noexcept { return {m_sz, m_nLength}; }

private:
    template <typename T>
    void Write(T n) noexcept {
        m_nLength = static_cast<std::size_t>(std::to_chars(m_sz, m_sz + sizeof m_sz, n).ptr - m_sz);
    }

    char m_sz[24];  // a sign and twenty digits
    std::size_t m_nLength = 0;
};

}  // namespace quelbrin
