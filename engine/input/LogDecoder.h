#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace quelbrin {

// Turns compressed bytes into log text, a buffer at a time. A decoder keeps its state between
// calls, so both its input and its output may be cut anywhere.
class ILogDecoder {
public:
    virtual ~ILogDecoder() = default;

    // Decodes from the nIn bytes at pIn into the nOut bytes at pOut, advancing the pointers and
    // lowering the counts by what it consumed and produced. False when the data is damaged; the
    // pointers then still say what was produced before the damage was found, and nothing after.
    virtual bool Decode(const std::uint8_t*& pIn, std::size_t& nIn, char*& pOut,
                        std::size_t& nOut) = 0;
    // Whether the data may end here: after a whole gzip member or zstd frame, not inside one.
    virtual bool AtEnd() const = 0;
    // After Decode returned false: the window in bytes that a zstd frame asks for when that is
    // beyond kZstdWindowLogMax (zstd --long=31), which is refused before anything is allocated;
    // 0 when the data is damaged.
    virtual std::uint64_t RefusedWindow() const { return 0; }
};

// The largest zstd window decoded, as a power of two: libzstd's default limit, 128 MiB, which is
// what zstd writes at every level without --long. Memory follows the statistics, not the archive.
inline constexpr int kZstdWindowLogMax = 27;

// How many leading bytes MakeLogDecoder needs to recognise a format.
inline constexpr std::size_t kLogDecoderMagicBytes = 4;

// The decoder for data that starts with `prefix` (kLogDecoderMagicBytes of it, or all of a
// shorter file): gzip and zstd are recognised by their magic numbers, whatever the file's name.
// nullptr for anything else, which is read as it is.
std::unique_ptr<ILogDecoder> MakeLogDecoder(std::string_view prefix);

std::unique_ptr<ILogDecoder> MakeGzipDecoder();
std::unique_ptr<ILogDecoder> MakeZstdDecoder();

}  // namespace quelbrin
