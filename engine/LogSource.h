#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/LogFile.h"

namespace quelbrin {

// Where the reader takes a log's text from: files read as they are, or what a decoder makes of
// them. The reader splits lines and never learns which.
class ILogSource {
public:
    virtual ~ILogSource() = default;

    // As CLogFile::Read, but of the text: up to nCapacity bytes into pBuffer, their number added
    // to nRead. kError also stands for damaged compressed data.
    virtual CLogFile::ReadStatus Read(char* pBuffer, std::size_t nCapacity, std::size_t& nRead,
                                      const std::function<bool()>& shouldStop) = 0;
    // How far into the files the text read so far reaches, in bytes on disk: the measure of
    // progress once the text is longer than the files. -1 while every byte so far was read as it
    // is on disk, where the text's own length measures progress.
    virtual std::int64_t CompressedOffset() const = 0;
};

}  // namespace quelbrin
