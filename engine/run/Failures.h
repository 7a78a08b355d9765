#pragma once

#include <cstdint>
#include <string>

namespace quelbrin {

// Why a file cannot be opened for reading. The engine reports these as values; the layers above
// choose the words.
enum class OpenFailure {
    kNone,
    kBadPath,
    kNotFound,
    kAccessDenied,
    kSharingViolation,
    kUnknown,
};

struct OpenCheck {
    OpenFailure failure = OpenFailure::kNone;
    std::string strAbsolutePath;  // the path as the message shows it
    explicit operator bool() const noexcept { return failure == OpenFailure::kNone; }
};

// How a run ended without reading its logs to their end.
struct RunFailure {
    enum class Kind {
        kOpen,            // the logs could not be opened when the run started
        kRead,            // a read error or damaged data, or no thread could be started
        kWindowTooLarge,  // a zstd frame needs more window memory than the bound allows
    };
    Kind kind = Kind::kRead;
    // The log that failed when several were read as one run, or the archive whose window is
    // too large; empty when the single log's failure needs no name.
    std::string strPath;
    std::uint64_t nWindowBytes = 0;  // kWindowTooLarge: the window the frame asks for
};

}  // namespace quelbrin
