#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/input/LogFile.h"

namespace quelbrin {

// Where the reader takes a log's text from: files read as they are, or what a decoder makes of
// them. The reader splits lines and never learns which.
class ILogSource {
public:
    virtual ~ILogSource() = default;

    // As CLogFile::Read, but of the text: up to nCapacity bytes into pBuffer, their number added
    // to nRead. kError also stands for damaged compressed data; nRead then includes the text
    // decoded before the damage was found (the reader keeps its whole lines only).
    virtual CLogFile::ReadStatus Read(char* pBuffer, std::size_t nCapacity, std::size_t& nRead,
                                      const std::function<bool()>& shouldStop) = 0;
    // How far into the files the text read so far reaches, in bytes on disk: the measure of
    // progress once the text is longer than the files. -1 while every byte so far was read as it
    // is on disk, where the text's own length measures progress.
    virtual std::int64_t CompressedOffset() const = 0;
    // After Read returned kEnd: goes on to the run's next log, if any. kData when there is one
    // (Read then reads its text), kEnd when the log that ended was the last, kError when the next
    // cannot be opened. The reader ends a line at every log's end, so that a log without a final
    // line feed keeps its last line to itself.
    virtual CLogFile::ReadStatus NextLog() { return CLogFile::ReadStatus::kEnd; }
};

}  // namespace quelbrin
