#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/util/ExactSum.h"

namespace quelbrin {

// The traffic counter: KB without decimals below 1 MiB (and for a negative total), MB with two
// decimals below 1 GiB, GB with two decimals above; computed in floating point from the exact
// value, which may lie beyond 64 bits.
std::string FormatTraffic(Int128 nTotalBytes);

// "%.2f%%" of part * 100 / whole, exact ties rounded away from zero; "0.00%" when whole is 0.
std::string FormatShare(double part, double whole);

// FormatShare's text, in a buffer of its own for any share below 2^51 hundredths of a percent: a
// refill of millions of rows builds no string for them.
class CShareText {
public:
    CShareText(double part, double whole);
    CShareText(const CShareText&) = delete;
    CShareText& operator=(const CShareText&) = delete;

    operator std::string_view() const noexcept { return m_text; }

private:
    char m_sz[32];
    std::string m_strLarge;  // a share beyond the buffer's way
    std::string_view m_text;
};

// Host caption: "主机地址分析结果(IP数N):", or N in another language's `format` (%d for N).
std::string FormatHostCaption(std::int64_t nHostRows);
std::string FormatHostCaption(std::int64_t nHostRows, std::string_view format);

// `value` with nDecimals decimals as printf's "%.*f" writes it, except that a value exactly
// halfway between two outputs rounds away from zero.
std::string FormatFixed(double value, int nDecimals);

// A 64-bit integer in decimal, as "%lld" writes it; a 128-bit sum in full.
std::string FormatDecimal(std::int64_t n);
std::string FormatDecimal(std::uint64_t n);
std::string FormatDecimal(Int128 n);

}  // namespace quelbrin
