#include "report/Messages.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "engine/input/LogDecoder.h"
#include "engine/input/LogFile.h"
#include "report/TextLanguage.h"
#include "res/Strings.h"

namespace quelbrin {
namespace {

// `path` as a shell reads it back: quoted unless it is plain.
std::string ShellWord(const std::string& path) {
    const bool bPlain = !path.empty() && std::all_of(path.begin(), path.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
               std::string_view("/._-+,:@=%").find(c) != std::string_view::npos;
    });
    if (bPlain) return path;
    std::string word = "'";
    for (const char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// The message for a zstd frame whose window is beyond the memory bound: what it needs and the
// command that reads it anyway, decoded by zstd itself into standard input.
std::string WindowTooLargeMessage(const std::string& path, std::uint64_t nWindow) {
    int nLog = 0;
    while (nLog < 63 && (std::uint64_t{1} << nLog) < nWindow) ++nLog;
    const std::string values[] = {
        path,
        std::to_string((nWindow + (1U << 20) - 1) >> 20),
        std::to_string((std::uint64_t{1} << kZstdWindowLogMax) >> 20),
        std::to_string(nLog),
        path == kStandardInputPath ? std::string("-") : ShellWord(path),
    };
    // %1 to %5, in one pass: a file name may hold a "%".
    std::string text;
    const std::string_view format = Localized(res::kZstdWindowTooLarge);
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] >= '1' &&
            format[i + 1] <= '5') {
            text += values[format[i + 1] - '1'];
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

// %1 in `format` replaced by `path`.
std::string WithPath(std::string_view format, const std::string& path) {
    std::string text(format);
    const std::size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, path);
    return text;
}

}  // namespace

std::string DescribeOpenFailure(const OpenCheck& check) {
    const char* pszCause = res::kOpenUnknownError;
    switch (check.failure) {
        case OpenFailure::kNone:
            return {};
        case OpenFailure::kBadPath:
            pszCause = res::kOpenBadPath;
            break;
        case OpenFailure::kNotFound:
            pszCause = res::kOpenNotFound;
            break;
        case OpenFailure::kAccessDenied:
            pszCause = res::kOpenAccessDenied;
            break;
        case OpenFailure::kSharingViolation:
            pszCause = res::kOpenSharingViolation;
            break;
        case OpenFailure::kUnknown:
            break;
    }
    return std::string(Localized(res::kOpenFailed)) + "\n" +
           WithPath(Localized(pszCause), check.strAbsolutePath);
}

std::string DescribeRunFailure(const RunFailure& failure) {
    switch (failure.kind) {
        case RunFailure::Kind::kOpen:
            return Localized(res::kFileOpenError);
        case RunFailure::Kind::kWindowTooLarge:
            return WindowTooLargeMessage(failure.strPath, failure.nWindowBytes);
        case RunFailure::Kind::kRead:
            break;
    }
    // Of several logs, the message names the one that failed.
    if (failure.strPath.empty()) return Localized(res::kFileReadError);
    return std::string(Localized(res::kFileReadError)) + "\n" + failure.strPath;
}

bool CTextPrompts::AskToStopRun() {
    return AskYesNo(Localized(res::kCloseWhileRunning));
}

}  // namespace quelbrin
