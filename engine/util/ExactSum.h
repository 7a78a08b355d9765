#pragma once

#include <cstdint>
#include <iosfwd>

namespace quelbrin {

// A signed 128-bit integer: sums of 64-bit sizes fit it whatever the input (fewer than 2^64
// lines of at most 2^63 bytes each).
using Int128 = __int128;

// A sum of signed 64-bit values that never wraps. Each size is read as a saturated 64-bit value,
// but a few of them (or many large ones) add up past 2^63: the sum keeps the carry in a second
// word. Two 64-bit words rather than one __int128, whose 16-byte alignment would pad a host
// entry from 48 to 64 bytes. Adding is an add and an add-with-carry.
class CExactSum {
public:
    CExactSum() = default;
    // Implicit, so that a sum compares with a plain integer.
    CExactSum(Int128 n) noexcept
        : m_nLow(static_cast<std::uint64_t>(n)), m_nHigh(static_cast<std::int64_t>(n >> 64)) {}

    CExactSum& operator+=(std::int64_t n) noexcept {
        // n sign-extended to 128 bits and added: an add and an add-with-carry.
        const bool bCarry = __builtin_add_overflow(m_nLow, static_cast<std::uint64_t>(n), &m_nLow);
        m_nHigh += (n >> 63) + static_cast<std::int64_t>(bCarry);
        return *this;
    }

    Int128 Value() const noexcept {
        return static_cast<Int128>(
            static_cast<unsigned __int128>(static_cast<std::uint64_t>(m_nHigh)) << 64 | m_nLow);
    }
    // The nearest double, as a conversion of the 64-bit value gives wherever that is exact.
    double ToDouble() const noexcept { return static_cast<double>(Value()); }

    friend bool operator==(const CExactSum&, const CExactSum&) = default;

private:
    std::uint64_t m_nLow = 0;
    std::int64_t m_nHigh = 0;
};

// The sum in decimal, for tests and diagnostics.
std::ostream& operator<<(std::ostream& out, const CExactSum& sum);

}  // namespace quelbrin
