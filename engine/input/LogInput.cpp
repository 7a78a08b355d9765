#include "engine/input/LogInput.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace quelbrin {

using ReadStatus = CLogFile::ReadStatus;

std::int64_t CLogInput::FileOffset() const noexcept {
    return m_nFileRead - static_cast<std::int64_t>(m_nInputEnd - m_nInputBegin);
}

std::int64_t CLogInput::CompressedOffset() const {
    return IsDecoding() ? FileOffset() : -1;
}

ReadStatus CLogInput::ReadInput(const std::function<bool()>& shouldStop) {
    if (!m_pInput) m_pInput = std::make_unique_for_overwrite<std::uint8_t[]>(kInputSize);
    if (m_nInputBegin > 0) {
        std::memmove(m_pInput.get(), m_pInput.get() + m_nInputBegin, m_nInputEnd - m_nInputBegin);
        m_nInputEnd -= m_nInputBegin;
        m_nInputBegin = 0;
    }
    if (m_nInputEnd == kInputSize) return ReadStatus::kError;  // no decoder needs this much
    std::size_t nRead = 0;
    const ReadStatus status = m_file.Read(reinterpret_cast<char*>(m_pInput.get()) + m_nInputEnd,
                                          kInputSize - m_nInputEnd, nRead, shouldStop);
    m_nInputEnd += nRead;
    m_nFileRead += static_cast<std::int64_t>(nRead);
    if (status == ReadStatus::kEnd) m_bFileEnded = true;
    return status;
}

ReadStatus CLogInput::Recognise(const std::function<bool()>& shouldStop) {
    // A pipe may deliver the magic number a byte at a time.
    while (m_nInputEnd < kLogDecoderMagicBytes && !m_bFileEnded) {
        const ReadStatus status = ReadInput(shouldStop);
        if (status == ReadStatus::kStopped || status == ReadStatus::kError) return status;
    }
    m_pDecoder = MakeLogDecoder(std::string_view(reinterpret_cast<const char*>(m_pInput.get()),
                                                 std::min(m_nInputEnd, kLogDecoderMagicBytes)));
    m_bRecognised = true;
    return ReadStatus::kData;
}

ReadStatus CLogInput::Read(char* pBuffer, std::size_t nCapacity, std::size_t& nRead,
                           const std::function<bool()>& shouldStop) {
    if (!m_bRecognised) {
        const ReadStatus status = Recognise(shouldStop);
        if (status != ReadStatus::kData) return status;
    }
    if (m_pDecoder) return Decode(pBuffer, nCapacity, nRead, shouldStop);
    // Plain text: what recognising it read first, then straight from the file.
    if (m_nInputBegin < m_nInputEnd) {
        const std::size_t n = std::min(nCapacity, m_nInputEnd - m_nInputBegin);
        std::memcpy(pBuffer, m_pInput.get() + m_nInputBegin, n);
        m_nInputBegin += n;
        nRead += n;
        return ReadStatus::kData;
    }
    if (m_bFileEnded) return ReadStatus::kEnd;
    std::size_t nFromFile = 0;
    const ReadStatus status = m_file.Read(pBuffer, nCapacity, nFromFile, shouldStop);
    m_nFileRead += static_cast<std::int64_t>(nFromFile);
    nRead += nFromFile;
    return status;
}

ReadStatus CLogInput::Decode(char* pBuffer, std::size_t nCapacity, std::size_t& nRead,
                             const std::function<bool()>& shouldStop) {
    char* pOut = pBuffer;
    std::size_t nOut = nCapacity;
    for (;;) {
        const std::uint8_t* pIn = m_pInput.get() + m_nInputBegin;
        std::size_t nIn = m_nInputEnd - m_nInputBegin;
        const std::size_t nInBefore = nIn;
        const std::size_t nOutBefore = nOut;
        if (!m_pDecoder->Decode(pIn, nIn, pOut, nOut)) {
            // The text decoded before the damage was found counts, whichever call of this read
            // made it: dropping the read's whole output lost good text (a wrong CRC-32 at the end
            // of a member lost the last megabyte decoded before it). The reader keeps whole lines.
            nRead += nCapacity - nOut;
            return ReadStatus::kError;
        }
        m_nInputBegin += nInBefore - nIn;
        if (nOut == 0) break;
        if (nIn != nInBefore || nOut != nOutBefore) continue;
        // The decoder needs more input than is buffered. Hand out what it made rather than wait.
        if (nOut != nCapacity) break;
        if (m_bFileEnded) {
            // A member or frame cut short, or bytes after the last one that are none.
            return m_pDecoder->AtEnd() && nIn == 0 ? ReadStatus::kEnd : ReadStatus::kError;
        }
        const ReadStatus status = ReadInput(shouldStop);
        if (status == ReadStatus::kStopped || status == ReadStatus::kError) return status;
    }
    nRead += nCapacity - nOut;
    return ReadStatus::kData;
}

CLogInputChain::CLogInputChain(std::vector<std::string> vecPaths)
    : m_vecPaths(std::move(vecPaths)) {}

bool CLogInputChain::Open() {
    if (m_vecPaths.empty()) return false;
    m_pInput = std::make_unique<CLogInput>();
    if (!m_pInput->Open(m_vecPaths.front())) return false;
    if (m_pFacts) m_pFacts->Begin(m_vecPaths.front());
    // The others' lengths as they are now: enough for a progress bar.
    m_nSize = m_pInput->Size();
    for (std::size_t i = 1; i < m_vecPaths.size(); ++i)
        m_nSize += CLogFile::SizeToRead(m_vecPaths[i]);
    return true;
}

ReadStatus CLogInputChain::Read(char* pBuffer, std::size_t nCapacity, std::size_t& nRead,
                                const std::function<bool()>& shouldStop) {
    const std::size_t nBefore = nRead;
    const ReadStatus status = m_pInput->Read(pBuffer, nCapacity, nRead, shouldStop);
    m_bDecoded = m_bDecoded || m_pInput->IsDecoding();
    if (m_pFacts) {
        // The new text is at the buffer's start, after a failure too (its whole lines count).
        m_pFacts->Text(std::string_view(pBuffer, nRead - nBefore));
        if (status == ReadStatus::kEnd) m_pFacts->End(m_pInput->FileOffset());
    }
    return status;
}

ReadStatus CLogInputChain::NextLog() {
    if (m_nCurrent + 1 == m_vecPaths.size()) return ReadStatus::kEnd;
    m_nDoneOffset += m_pInput->FileOffset();
    ++m_nCurrent;
    m_pInput = std::make_unique<CLogInput>();
    if (!m_pInput->Open(m_vecPaths[m_nCurrent])) return ReadStatus::kError;
    if (m_pFacts) m_pFacts->Begin(m_vecPaths[m_nCurrent]);
    return ReadStatus::kData;
}

std::int64_t CLogInputChain::CompressedOffset() const {
    return m_bDecoded ? m_nDoneOffset + m_pInput->FileOffset() : -1;
}

}  // namespace quelbrin
