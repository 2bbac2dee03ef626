// SPDX-License-Identifier: MIT
// The scan's record of steps searched for those that end a pattern, for the
// scan and the tail of a group (GroupRewriter::EachEnd). Internal to the
// engine.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/internal/group_rewriter.h"
#include "engine/simd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace roz::detail {

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#define ROZ_SCAN_WIDE 1
// Bit k of masks[b] set where states[32 * b + k] is at least `endsFrom`, for
// `blocks` whole blocks of 32 steps: steps compared as signed words after
// flipping the top bit, the comparisons packed into bytes.
__attribute__((target("avx2"))) inline void WideEnds(const std::uint16_t* states,
                                                     std::size_t blocks, std::uint32_t endsFrom,
                                                     std::uint32_t* masks) noexcept {
    const __m256i top = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i below = _mm256_set1_epi16(static_cast<short>((endsFrom - 1) ^ 0x8000));
    for (std::size_t b = 0; b < blocks; ++b) {
        const auto* at = reinterpret_cast<const __m256i*>(states + 32 * b);
        const __m256i x = _mm256_cmpgt_epi16(_mm256_xor_si256(_mm256_loadu_si256(at), top), below);
        const __m256i y =
            _mm256_cmpgt_epi16(_mm256_xor_si256(_mm256_loadu_si256(at + 1), top), below);
        // The pack works within each half: put its quarters back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(x, y), 0xD8);
        masks[b] = static_cast<std::uint32_t>(_mm256_movemask_epi8(packed));
    }
}
#endif

// Calls visit(step, end) for every recorded step from `endsFrom` on (a step
// that ends a pattern), in order, `end` being the offset after its byte.
template <class Visit>
[[gnu::always_inline]] inline void GroupRewriter::EachEnd(std::uint32_t endsFrom,
                                                          Visit visit) const {
    const std::uint16_t* states = steps_.data();
    const std::size_t size = size_;
    std::size_t j = 0;
#if ROZ_SCAN_WIDE
    if (SimdHas(SimdLevel::Avx2) && endsFrom > 0 && endsFrom <= 0xFFFF) {
        // Thirty-two steps at a time, up to 64 blocks per pass.
        std::uint32_t masks[65];
        while (j + 32 <= size) {
            const std::size_t blocks = std::min<std::size_t>(64, (size - j) / 32);
            WideEnds(states + j, blocks, endsFrom, masks);
            masks[blocks] = 0;
            // Sixty-four steps per loop over the ends: its end, which the
            // processor cannot foresee, comes half as often.
            for (std::size_t b = 0; b < blocks; b += 2) {
                std::uint64_t mask = masks[b] | std::uint64_t{masks[b + 1]} << 32;
                for (; mask != 0; mask &= mask - 1) {
                    const std::size_t at = j + static_cast<std::size_t>(__builtin_ctzll(mask));
                    visit(states[at], at + 1);
                }
                j += b + 1 < blocks ? 64 : 32;
            }
        }
    }
#endif
#if defined(__SSE2__)
    // Sixteen steps at a time, compared as signed words after flipping the
    // top bit, and the comparisons packed into bytes that keep their sign.
    if (SimdHas(SimdLevel::Sse2) && endsFrom > 0 && endsFrom <= 0xFFFF) {
        const __m128i top = _mm_set1_epi16(static_cast<short>(0x8000));
        const __m128i below = _mm_set1_epi16(static_cast<short>((endsFrom - 1) ^ 0x8000));
        for (; j + 16 <= size; j += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(states + j));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(states + j + 8));
            auto mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpgt_epi16(_mm_xor_si128(a, top), below),
                                                  _mm_cmpgt_epi16(_mm_xor_si128(b, top), below))));
            for (; mask != 0; mask &= mask - 1) {
                const std::size_t at = j + static_cast<std::size_t>(__builtin_ctz(mask));
                visit(states[at], at + 1);
            }
        }
    }
#endif
    for (; j < size; ++j) {
        if (states[j] >= endsFrom) visit(states[j], j + 1);
    }
}

}  // namespace roz::detail
