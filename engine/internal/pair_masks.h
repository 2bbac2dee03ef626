// SPDX-License-Identifier: MIT
// Where two bytes of a pattern both stand, 64 places at a time: the search of
// a rule's occurrences (GroupRewriter::FindMatches). Internal to the engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/simd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace roz::detail {

#if defined(__SSE2__)
#define ROZ_PAIR_MASKS 1

// Bit k of masks[b] set where one[64 * b + k] == a and two[64 * b + k] == b,
// for `blocks` (at most 32) blocks of 64 places; reads 64 * blocks bytes from
// each. Returns the blocks whose mask is not 0, bit b for block b.
//   one = "xaxa…", two = one + 1 = "axa…", a = 'x', b = 'a': bits 0, 2, 4, …
inline std::uint32_t PairMasksSse2(const char* one, const char* two, char a, char b,
                                   std::size_t blocks, std::uint64_t* masks) noexcept {
    const __m128i first = _mm_set1_epi8(a);
    const __m128i second = _mm_set1_epi8(b);
    std::uint32_t full = 0;
    for (std::size_t k = 0; k < blocks; ++k) {
        std::uint64_t mask = 0;
        for (std::size_t q = 0; q < 4; ++q) {
            const std::size_t at = 64 * k + 16 * q;
            const __m128i x =
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(one + at)), first);
            const __m128i y =
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(two + at)), second);
            mask |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(x, y)))}
                    << (16 * q);
        }
        masks[k] = mask;
        full |= std::uint32_t{mask != 0} << k;
    }
    return full;
}
#endif

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
// PairMasksSse2, 32 places at a time.
__attribute__((target("avx2"))) inline std::uint32_t PairMasksAvx2(const char* one, const char* two,
                                                                   char a, char b,
                                                                   std::size_t blocks,
                                                                   std::uint64_t* masks) noexcept {
    const __m256i first = _mm256_set1_epi8(a);
    const __m256i second = _mm256_set1_epi8(b);
    std::uint32_t full = 0;
    for (std::size_t k = 0; k < blocks; ++k) {
        std::uint64_t mask = 0;
        for (std::size_t q = 0; q < 2; ++q) {
            const std::size_t at = 64 * k + 32 * q;
            const __m256i x = _mm256_cmpeq_epi8(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(one + at)), first);
            const __m256i y = _mm256_cmpeq_epi8(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(two + at)), second);
            mask |= std::uint64_t{static_cast<std::uint32_t>(
                        _mm256_movemask_epi8(_mm256_and_si256(x, y)))}
                    << (32 * q);
        }
        masks[k] = mask;
        full |= std::uint32_t{mask != 0} << k;
    }
    return full;
}
#endif

#if ROZ_PAIR_MASKS
// PairMasksSse2 at the widest level the run has.
inline std::uint32_t PairMasks(const char* one, const char* two, char a, char b, std::size_t blocks,
                               std::uint64_t* masks) noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
    if (SimdHas(SimdLevel::Avx2)) return PairMasksAvx2(one, two, a, b, blocks, masks);
#endif
    return PairMasksSse2(one, two, a, b, blocks, masks);
}
#endif

}  // namespace roz::detail
