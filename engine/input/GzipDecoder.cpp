// gzip through ISA-L's inflate, the fastest deflate decoder Debian ships.
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <climits>

#include "engine/input/LogDecoder.h"

namespace quelbrin {
namespace {

class CGzipDecoder final : public ILogDecoder {
public:
    CGzipDecoder() : m_pState(std::make_unique<inflate_state>()) { StartMember(); }

    bool Decode(const std::uint8_t*& pIn, std::size_t& nIn, char*& pOut,
                std::size_t& nOut) override {
        inflate_state& state = *m_pState;
        for (;;) {
            if (m_bMemberDone) {
                if (nIn == 0) return true;
                // More input after a member: another member, as `cat a.gz b.gz` and some rotation
                // tools write. Anything else fails the next member's header check.
                StartMember();
            }
            // The state holds 32-bit counts: larger buffers are decoded in turns.
            state.next_in = const_cast<std::uint8_t*>(pIn);
            state.avail_in = static_cast<std::uint32_t>(std::min<std::size_t>(nIn, UINT32_MAX));
            state.next_out = reinterpret_cast<std::uint8_t*>(pOut);
            state.avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(nOut, UINT32_MAX));
            const int nResult = isal_inflate(&state);
            nIn -= static_cast<std::size_t>(state.next_in - pIn);
            pIn = state.next_in;
            nOut -= static_cast<std::size_t>(reinterpret_cast<char*>(state.next_out) - pOut);
            pOut = reinterpret_cast<char*>(state.next_out);
            // Damaged deflate data, a bad header, and a trailer whose CRC or length disagrees.
            if (nResult != ISAL_DECOMP_OK) return false;
            if (state.block_state != ISAL_BLOCK_FINISH) return true;
            m_bMemberDone = true;
        }
    }

    bool AtEnd() const override { return m_bMemberDone; }

private:
    void StartMember() {
        isal_inflate_init(m_pState.get());
        m_pState->crc_flag = ISAL_GZIP;  // parse the header, check CRC-32 and length
        m_bMemberDone = false;
    }

    std::unique_ptr<inflate_state> m_pState;  // some 40 KiB: kept off the reader's stack
    bool m_bMemberDone = false;
};

}  // namespace

std::unique_ptr<ILogDecoder> MakeGzipDecoder() {
    return std::make_unique<CGzipDecoder>();
}

}  // namespace quelbrin
