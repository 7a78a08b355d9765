#include "report/ReportTexts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/util/DecimalText.h"
#include "res/Strings.h"

namespace quelbrin {
namespace {

constexpr std::int64_t kKiB = std::int64_t{1} << 10;
constexpr std::int64_t kMiB = std::int64_t{1} << 20;
constexpr std::int64_t kGiB = std::int64_t{1} << 30;
constexpr std::int64_t k4GiB = std::int64_t{1} << 32;

// The common case of FormatFixed without the general conversion, which costs more than the rest
// of a host row: a value whose scaled magnitude |value| * 10^n is below 2^51. The scaled value is
// p + e exactly (e from a fused multiply-add), p - floor(p) is exact, and the sign of a sum of
// two doubles is always right, so the comparison with one half is exact too. The text is written
// backwards to end at pEnd, in at most kFixedSmallBytes; returns where it starts, or nullptr when
// the value is not such a case.
constexpr std::size_t kFixedSmallBytes = 24;  // a sign, a point and 16 digits, with room to spare

char* WriteFixedSmall(double value, int nDecimals, char* pEnd) {
    constexpr int kMaxDecimals = 6;
    constexpr double kLimit = 2251799813685248.0;  // 2^51
    if (nDecimals < 0 || nDecimals > kMaxDecimals) return nullptr;
    static constexpr double kScale[kMaxDecimals + 1] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    const double magnitude = std::fabs(value);
    const double scaled = magnitude * kScale[nDecimals];
    if (!(scaled < kLimit)) return nullptr;  // also NaN
    const double error = std::fma(magnitude, kScale[nDecimals], -scaled);
    const double whole = std::floor(scaled);
    const double aboveHalf = ((scaled - whole) - 0.5) + error;
    // An exact tie (aboveHalf == 0) rounds away from zero.
    const auto units = static_cast<std::uint64_t>(whole) + (aboveHalf >= 0.0 ? 1u : 0u);

    char* p = pEnd;
    std::uint64_t rest = units;
    for (int i = 0; i < nDecimals; ++i) {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    if (nDecimals > 0) *--p = '.';
    do {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (std::signbit(value)) *--p = '-';
    return p;
}

}  // namespace

std::string FormatFixed(double value, int nDecimals) {
    char szSmall[kFixedSmallBytes];
    if (char* p = WriteFixedSmall(value, nDecimals, szSmall + sizeof szSmall)) {
        return std::string(p, szSmall + sizeof szSmall);
    }
    if (!std::isfinite(value) || nDecimals < 0) {
        char sz[64];
        return std::string(sz, std::to_chars(sz, sz + sizeof sz, value).ptr);
    }
    // Every finite double has a finite decimal expansion: value = m * 2^(exponent - 53) with an
    // integer m needs at most 53 - exponent decimals. Written out exactly, it is rounded by hand,
    // exact ties away from zero (std::to_chars would send them to the even digit).
    int nExponent = 0;
    std::frexp(value, &nExponent);
    const int nExact = std::max(nDecimals, std::numeric_limits<double>::digits - nExponent);
    std::vector<char> buffer(
        static_cast<std::size_t>(std::numeric_limits<double>::max_exponent10 + nExact + 8));
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, nExact);
    std::string text(buffer.data(), result.ptr);
    const std::size_t nKept = text.size() - static_cast<std::size_t>(nExact - nDecimals);
    const bool bUp = nExact > nDecimals && text[nKept] >= '5';
    // Without a point that has no decimals after it.
    text.resize(nDecimals == 0 && nExact > 0 ? nKept - 1 : nKept);
    if (bUp) {
        // Add one unit in the last kept place to the magnitude, carrying through nines.
        std::size_t i = text.size();
        while (i > 0 && (text[i - 1] == '9' || text[i - 1] == '.')) {
            if (text[i - 1] == '9') text[i - 1] = '0';
            --i;
        }
        if (i > 0 && text[i - 1] != '-') {
            ++text[i - 1];
        } else {
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(i), '1');
        }
    }
    return text;
}

std::string FormatDecimal(std::int64_t n) {
    return std::string(CDecimalText(n));
}

std::string FormatDecimal(std::uint64_t n) {
    return std::string(CDecimalText(n));
}

std::string FormatDecimal(Int128 n) {
    return std::string(CDecimalText(n));
}

std::string FormatTraffic(Int128 nTotalBytes) {
    // The products are formed from the full value (rounded once, to the nearest double, exactly as
    // the conversion of a 64-bit value is); scaling by a power of two is exact.
    const double total = static_cast<double>(nTotalBytes);
    const double gigabytes = total / static_cast<double>(kGiB);
    if (nTotalBytes >= k4GiB) return FormatFixed(gigabytes, 2) + " GB";
    if (nTotalBytes < kMiB) return FormatFixed(total / static_cast<double>(kKiB), 0) + " KB";
    if (nTotalBytes >= kGiB) return FormatFixed(gigabytes, 2) + " GB";
    return FormatFixed(total / static_cast<double>(kMiB), 2) + " MB";
}

std::string FormatShare(double part, double whole) {
    return std::string(CShareText(part, whole));
}

CShareText::CShareText(double part, double whole) {
    // A total of 0 has no finite share; show the smallest one instead of "inf%" or "nan%".
    if (whole == 0.0) {
        m_text = "0.00%";
        return;
    }
    const double share = part * 100.0 / whole;
    char* const pEnd = m_sz + sizeof m_sz;
    pEnd[-1] = '%';
    static_assert(sizeof m_sz >= kFixedSmallBytes + 1);
    if (const char* p = WriteFixedSmall(share, 2, pEnd - 1)) {
        m_text = std::string_view(p, static_cast<std::size_t>(pEnd - p));
        return;
    }
    m_strLarge = FormatFixed(share, 2) + "%";
    m_text = m_strLarge;
}

std::string FormatHostCaption(std::int64_t nHostRows) {
    return FormatHostCaption(nHostRows, res::kHostCaptionFormat);
}

std::string FormatHostCaption(std::int64_t nHostRows, std::string_view format) {
    std::string strCaption(format);
    const std::size_t at = strCaption.find("%d");
    if (at != std::string::npos) strCaption.replace(at, 2, FormatDecimal(nHostRows));
    return strCaption;
}

}  // namespace quelbrin
