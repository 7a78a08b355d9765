// zstd through libzstd's streaming decoder.
#include <zstd.h>

#include "engine/LogDecoder.h"

namespace quelbrin {
namespace {

class CZstdDecoder final : public ILogDecoder {
public:
    // The library's default window limit (128 MiB) bounds the memory a frame may ask for; larger
    // windows (zstd --long=31) are refused as damaged rather than allocated.
    CZstdDecoder() : m_pStream(ZSTD_createDStream()) {}

    bool Decode(const std::uint8_t*& pIn, std::size_t& nIn, char*& pOut,
                std::size_t& nOut) override {
        if (m_pStream == nullptr) return false;
        ZSTD_inBuffer in{pIn, nIn, 0};
        ZSTD_outBuffer out{pOut, nOut, 0};
        // Frames follow each other: a call stops at the end of one and the next starts the next.
        const std::size_t nResult = ZSTD_decompressStream(m_pStream.get(), &out, &in);
        pIn += in.pos;
        nIn -= in.pos;
        pOut += out.pos;
        nOut -= out.pos;
        if (ZSTD_isError(nResult) != 0) return false;
        if (in.pos > 0 || out.pos > 0) m_bFrameDone = nResult == 0;
        return true;
    }

    bool AtEnd() const override { return m_bFrameDone; }

private:
    struct CFree {
        void operator()(ZSTD_DStream* p) const noexcept { ZSTD_freeDStream(p); }
    };
    std::unique_ptr<ZSTD_DStream, CFree> m_pStream;
    bool m_bFrameDone = false;
};

}  // namespace

std::unique_ptr<ILogDecoder> MakeZstdDecoder() {
    return std::make_unique<CZstdDecoder>();
}

}  // namespace quelbrin
