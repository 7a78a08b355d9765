// zstd through libzstd's streaming decoder, handed one part of a frame at a time.
#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_getFrameHeader
#include <zstd.h>

#include <algorithm>
#include <cstdint>

#include "engine/input/LogDecoder.h"

namespace quelbrin {
namespace {

constexpr std::size_t kBlockHeaderBytes = 3;
constexpr std::size_t kChecksumBytes = 4;

// A call of ZSTD_decompressStream that fails says nothing of what it wrote before the failure, so
// the decoder gets the input one part of the frame at a time: the frame's header, each block with
// its header, the checksum. A call then decodes at most one block, and when a block is damaged,
// the text of every block before it has been handed out and none of its own has, however the
// input arrived in pieces. The parts are found from the frame's own headers.
class CZstdDecoder final : public ILogDecoder {
public:
    // kZstdWindowLogMax bounds the memory a frame may ask for; a frame asking for more (zstd
    // --long=31) is refused before anything is allocated, and says how much it wanted.
    CZstdDecoder() : m_pStream(ZSTD_createDStream()) {
        if (m_pStream != nullptr &&
            ZSTD_isError(ZSTD_DCtx_setParameter(m_pStream.get(), ZSTD_d_windowLogMax,
                                                kZstdWindowLogMax)) != 0) {
            m_pStream.reset();
        }
    }

    bool Decode(const std::uint8_t*& pIn, std::size_t& nIn, char*& pOut,
                std::size_t& nOut) override {
        if (m_pStream == nullptr) return false;
        for (;;) {
            if (nOut == 0) return true;
            // A block that did not fit the output is written out before the next part goes in:
            // a failure in that part would take the rest of this block with it.
            if (m_bOutputFull) {
                if (!Call(pIn, 0, pOut, nOut)) return false;
                if (m_bOutputFull) return true;
            }
            if (m_nPartLeft == 0) {
                const PartStart start = StartPart(pIn, nIn);
                if (start == PartStart::kDamaged) return false;
                if (start == PartStart::kNeedInput) return true;
            }
            const auto nPiece = static_cast<std::size_t>(std::min<std::uint64_t>(nIn, m_nPartLeft));
            if (nPiece == 0) return true;
            const std::uint8_t* const pBefore = pIn;
            if (!Call(pIn, nPiece, pOut, nOut)) return false;
            const auto nTaken = static_cast<std::size_t>(pIn - pBefore);
            nIn -= nTaken;
            m_nPartLeft -= nTaken;
            if (m_nPartLeft == 0) m_nextPart = m_partAfter;
            if (nTaken == 0) return true;
        }
    }

    bool AtEnd() const override { return m_bFrameDone && !m_bOutputFull; }
    std::uint64_t RefusedWindow() const override { return m_nRefusedWindow; }

private:
    enum class Part { kFrameHeader, kBlock, kChecksum };

    // One call of the library on nPiece bytes at pIn; advances pIn and pOut by what it took and
    // wrote. False when the data is damaged: the library then tells neither.
    bool Call(const std::uint8_t*& pIn, std::size_t nPiece, char*& pOut, std::size_t& nOut) {
        ZSTD_inBuffer in{pIn, nPiece, 0};
        ZSTD_outBuffer out{pOut, nOut, 0};
        const std::size_t nResult = ZSTD_decompressStream(m_pStream.get(), &out, &in);
        if (ZSTD_isError(nResult) != 0) return false;
        pIn += in.pos;
        pOut += out.pos;
        nOut -= out.pos;
        m_bOutputFull = nOut == 0;
        if (in.pos > 0 || out.pos > 0) m_bFrameDone = nResult == 0;
        return true;
    }

    enum class PartStart { kStarted, kNeedInput, kDamaged };
    // Reads from the input where the next part ends, if enough of its header is there.
    PartStart StartPart(const std::uint8_t* pIn, std::size_t nIn) {
        switch (m_nextPart) {
            case Part::kFrameHeader: {
                ZSTD_frameHeader header{};
                const std::size_t nNeeded = ZSTD_getFrameHeader(&header, pIn, nIn);
                // Not a frame: bytes after the last one that are none (garbage, zeros).
                if (ZSTD_isError(nNeeded) != 0) return PartStart::kDamaged;
                if (nNeeded > 0) return PartStart::kNeedInput;
                if (header.frameType == ZSTD_skippableFrame) {
                    m_nPartLeft = header.headerSize + header.frameContentSize;
                    m_partAfter = Part::kFrameHeader;
                } else if (header.windowSize > std::uint64_t{1} << kZstdWindowLogMax) {
                    // The library would refuse it as damaged: say what it needs instead.
                    m_nRefusedWindow = header.windowSize;
                    return PartStart::kDamaged;
                } else {
                    m_nPartLeft = header.headerSize;
                    m_partAfter = Part::kBlock;
                    m_bChecksum = header.checksumFlag != 0;
                }
                return PartStart::kStarted;
            }
            case Part::kBlock: {
                if (nIn < kBlockHeaderBytes) return PartStart::kNeedInput;
                const std::uint32_t nHeader = std::uint32_t{pIn[0]} | (std::uint32_t{pIn[1]} << 8) |
                                              (std::uint32_t{pIn[2]} << 16);
                const bool bLast = (nHeader & 1U) != 0;
                const std::uint32_t nType = (nHeader >> 1) & 3U;
                // A run-length block holds one byte; a reserved type fails in the library.
                const std::uint32_t nSize = nType == 1 ? 1 : nType == 3 ? 0 : nHeader >> 3;
                m_nPartLeft = kBlockHeaderBytes + nSize;
                if (!bLast) {
                    m_partAfter = Part::kBlock;
                } else {
                    m_partAfter = m_bChecksum ? Part::kChecksum : Part::kFrameHeader;
                }
                return PartStart::kStarted;
            }
            case Part::kChecksum:
                m_nPartLeft = kChecksumBytes;
                m_partAfter = Part::kFrameHeader;
                return PartStart::kStarted;
        }
        return PartStart::kDamaged;
    }

    struct CFree {
        void operator()(ZSTD_DStream* p) const noexcept { ZSTD_freeDStream(p); }
    };
    std::unique_ptr<ZSTD_DStream, CFree> m_pStream;
    Part m_nextPart = Part::kFrameHeader;   // the part the input starts with once this one ends
    Part m_partAfter = Part::kFrameHeader;  // the part after the one being given
    std::uint64_t m_nPartLeft = 0;          // bytes of that part not yet given to the library
    bool m_bChecksum = false;               // the frame ends in a checksum
    bool m_bOutputFull = false;  // the last call filled the output: more of its block may wait
    bool m_bFrameDone = false;
    std::uint64_t m_nRefusedWindow = 0;
};

}  // namespace

std::unique_ptr<ILogDecoder> MakeZstdDecoder() {
    return std::make_unique<CZstdDecoder>();
}

}  // namespace quelbrin
