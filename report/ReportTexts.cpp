#include "report/ReportTexts.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "res/Strings.h"

namespace quelbrin {
namespace {

constexpr std::int64_t kKiB = std::int64_t{1} << 10;
constexpr std::int64_t kMiB = std::int64_t{1} << 20;
constexpr std::int64_t kGiB = std::int64_t{1} << 30;
constexpr std::int64_t k4GiB = std::int64_t{1} << 32;

// A value is exactly halfway between two outputs with n decimals when value * 10^n has the
// fraction .5, that is when value * 2^(n+1) is an odd integer: only dyadic values can be ties.
bool IsDecimalTie(double value, int nDecimals) {
    const double scaled = std::ldexp(value, nDecimals + 1);  // exact: a power of two
    return std::isfinite(scaled) && scaled == std::trunc(scaled) && std::fmod(scaled, 2.0) != 0.0;
}

}  // namespace

std::string FormatFixed(double value, int nDecimals) {
    // std::to_chars rounds correctly but sends exact ties to the even digit. Moving a tie by one
    // unit in the last place away from zero cannot cross any other rounding boundary, so the
    // correctly rounded result of the moved value is the tie rounded away from zero.
    if (IsDecimalTie(value, nDecimals)) {
        value =
            std::nextafter(value, std::signbit(value) ? -std::numeric_limits<double>::infinity()
                                                      : std::numeric_limits<double>::infinity());
    }
    char sz[std::numeric_limits<double>::max_exponent10 + 64];
    const auto result =
        std::to_chars(sz, sz + sizeof sz, value, std::chars_format::fixed, nDecimals);
    return std::string(sz, result.ptr);
}

std::string FormatDecimal(std::int64_t n) {
    char sz[24];
    return std::string(sz, std::to_chars(sz, sz + sizeof sz, n).ptr);
}

std::string FormatDecimal(std::uint64_t n) {
    char sz[24];
    return std::string(sz, std::to_chars(sz, sz + sizeof sz, n).ptr);
}

std::string FormatTraffic(std::int64_t nTotalBytes) {
    // The products are formed from the full 64-bit value; scaling by a power of two is exact.
    const double total = static_cast<double>(nTotalBytes);
    const double gigabytes = total / static_cast<double>(kGiB);
    if (nTotalBytes >= k4GiB) return FormatFixed(gigabytes, 2) + " GB";
    if (nTotalBytes < kMiB) return FormatFixed(total / static_cast<double>(kKiB), 0) + " KB";
    if (nTotalBytes >= kGiB) return FormatFixed(gigabytes, 2) + " GB";
    return FormatFixed(total / static_cast<double>(kMiB), 2) + " MB";
}

std::string FormatShare(double part, double whole) {
    // A total of 0 has no finite share; show the smallest one instead of "inf%" or "nan%".
    if (whole == 0.0) return "0.00%";
    return FormatFixed(part * 100.0 / whole, 2) + "%";
}

std::string FormatHostCaption(std::int64_t nHostRows) {
    std::string strCaption = res::kHostCaptionFormat;
    const std::size_t at = strCaption.find("%d");
    strCaption.replace(at, 2, FormatDecimal(nHostRows));
    return strCaption;
}

}  // namespace quelbrin
