#include "engine/input/LogDecoder.h"

namespace quelbrin {
namespace {

bool StartsWith(std::string_view prefix, std::string_view magic) {
    return prefix.substr(0, magic.size()) == magic;
}

}  // namespace

std::unique_ptr<ILogDecoder> MakeLogDecoder(std::string_view prefix) {
    if (StartsWith(prefix, "\x1f\x8b")) return MakeGzipDecoder();
    if (StartsWith(prefix, "\x28\xb5\x2f\xfd")) return MakeZstdDecoder();
    // A zstd skippable frame (magic 0x184D2A50 to 0x184D2A5F, little-endian) may come first.
    if (prefix.size() >= 4 && (static_cast<unsigned char>(prefix[0]) & 0xf0) == 0x50 &&
        prefix.substr(1, 3) == "\x2a\x4d\x18") {
        return MakeZstdDecoder();
    }
    return nullptr;
}

}  // namespace quelbrin
