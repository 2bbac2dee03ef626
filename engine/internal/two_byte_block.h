// SPDX-License-Identifier: MIT
// Sixteen bytes of text sorted at once into ASCII, lead bytes of two-byte
// characters and continuation bytes: in Czech text nearly every block holds
// only ASCII and whole two-byte characters, and such a block needs no look
// at its characters one by one to count them or tell where each starts.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace roz::detail {

// The number of bits set in x < 2^16, without a call where the processor
// has no instruction for it.
constexpr unsigned CountBits16(unsigned x) noexcept {
    x = x - ((x >> 1) & 0x5555u);
    x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
    x = (x + (x >> 4)) & 0x0F0Fu;
    return (x + (x >> 8)) & 0x1Fu;
}
static_assert(CountBits16(0xFFFFu) == 16 && CountBits16(0x8001u) == 2 && CountBits16(0) == 0);

// The same for 64 bits.
constexpr unsigned CountBits64(std::uint64_t x) noexcept {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<unsigned>((x * 0x0101010101010101u) >> 56);
}
static_assert(CountBits64(~std::uint64_t{0}) == 64 && CountBits64(0x8000000000000001u) == 2);

// Bit k of each mask stands for byte k of a text that starts a character:
// the bytes from 0x80, the continuation bytes, the lead bytes of two-byte
// characters; `lead` is 1 when the byte before is a lead byte that the first
// continues. True when the bytes hold only ASCII and two-byte characters,
// each whole but perhaps the last, whose lead byte then waits for the bytes
// after: the characters start at the bytes that continue none.
template <class Mask>
constexpr bool OnlyTwoByte(Mask high, Mask continuations, Mask leads, Mask lead = 0) noexcept {
    return (high & ~(continuations | leads)) == 0 &&
           static_cast<Mask>((leads << 1) | lead) == continuations;
}
static_assert(OnlyTwoByte<std::uint16_t>(0x0006, 0x0004, 0x0002) &&
              !OnlyTwoByte<std::uint16_t>(0x0006, 0x0006, 0x0002) &&
              OnlyTwoByte<std::uint16_t>(0x8000, 0, 0x8000));

#if defined(__SSE2__)
// Bit k of a mask stands for byte k of the block, which starts a character.
//   "ahoj světe, ja" + "\xc3": Plain(), Take() == 15, Characters() == 14.
struct TwoByteBlock {
    explicit TwoByteBlock(const unsigned char* p) noexcept
        : bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
          // Signed bytes: 0x80..0xBF are -128..-65, 0xC2..0xDF -62..-33.
          continuation(_mm_cmplt_epi8(bytes, _mm_set1_epi8(-64))),
          high(static_cast<unsigned>(_mm_movemask_epi8(bytes))),
          continuations(static_cast<unsigned>(_mm_movemask_epi8(continuation))),
          leads(static_cast<unsigned>(
              _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-63)),
                                              _mm_cmplt_epi8(bytes, _mm_set1_epi8(-32)))))) {}

    // Only ASCII and two-byte characters, each whole but perhaps the last,
    // whose lead byte then waits for the next block.
    bool Plain() const noexcept {
        return OnlyTwoByte<std::uint16_t>(static_cast<std::uint16_t>(high),
                                          static_cast<std::uint16_t>(continuations),
                                          static_cast<std::uint16_t>(leads));
    }
    // The bytes of the block's whole characters, when Plain().
    unsigned Take() const noexcept { return 16 - (leads >> 15); }
    // The characters that start within them, when Plain().
    unsigned Characters() const noexcept {
        return CountBits16(~continuations & ((1u << Take()) - 1));
    }

    __m128i bytes;
    __m128i continuation;  // 0xFF at each continuation byte
    unsigned high;         // the bytes from 0x80
    unsigned continuations;
    unsigned leads;  // the lead bytes of two-byte characters, 0xC2..0xDF
};
#endif

}  // namespace roz::detail
