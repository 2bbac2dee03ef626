// SPDX-License-Identifier: MIT
// CharMap's swap after the map: the few ASCII characters whose image is one
// byte that no image holds, put in for every such byte left, many at a time.
#include <algorithm>
#include <cstring>

#include "engine/internal/char_map.h"
#include "engine/simd.h"
#include "engine/text.h"
#include "engine/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace roz::detail {
namespace {

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
// Left undefined on other targets, where `#if` reads the name as 0 and the wide code drops out.
#define ROZ_CHAR_MAP_WIDE 1
#endif

#if ROZ_CHAR_MAP_WIDE
// Puts put[k] for every byte of out[0, blocks * 32) that is keys[k] (k <
// kKeys), compared with bit 5 set when kCaseless.
template <std::size_t kKeys, bool kCaseless>
__attribute__((target("avx2"))) void WideSwap(char* out, std::size_t blocks, const char* keys,
                                              const char* put) noexcept {
    __m256i sought[kKeys];
    __m256i image[kKeys];
    for (std::size_t k = 0; k < kKeys; ++k) {
        sought[k] = _mm256_set1_epi8(keys[k]);
        image[k] = _mm256_set1_epi8(put[k]);
    }
    const __m256i bit5 = _mm256_set1_epi8(0x20);
    for (std::size_t b = 0; b < blocks; ++b) {
        auto* at = reinterpret_cast<__m256i*>(out + 32 * b);
        const __m256i bytes = _mm256_loadu_si256(at);
        // With bit 5 set, 'A' (0x41) and 'a' (0x61) both compare as 0x61, so one key serves both
        // cases. A key without bit 5 could never match here.
        const __m256i compared = kCaseless ? _mm256_or_si256(bytes, bit5) : bytes;
        __m256i result = bytes;
        // Each compare reads the bytes as loaded, not `result`, so a byte just put in is not taken
        // for a later key.
        for (std::size_t k = 0; k < kKeys; ++k)
            result = _mm256_blendv_epi8(result, image[k], _mm256_cmpeq_epi8(compared, sought[k]));
        _mm256_storeu_si256(at, result);
    }
}

// Turns the run-time flag into a template argument, so that the loop over the blocks carries no
// test for it.
template <std::size_t kKeys>
void WideSwapOf(char* out, std::size_t blocks, const char* keys, const char* put,
                bool caseless) noexcept {
    if (caseless) {
        WideSwap<kKeys, true>(out, blocks, keys, put);
    } else {
        WideSwap<kKeys, false>(out, blocks, keys, put);
    }
}
#endif

}  // namespace

// Works in place and keeps the length at `n`, since one byte replaces one byte.
void CharMap::Swap(char* out, std::size_t n) const noexcept {
    std::size_t i = 0;
#if ROZ_CHAR_MAP_WIDE
    if (SimdHas(SimdLevel::Avx2)) {
        const auto swap = [&](char* at, std::size_t blocks) {
            switch (swapKeyCount_) {
                case 1:
                    return WideSwapOf<1>(at, blocks, swapKeys_, swapPut_, swapCaseless_);
                case 2:
                    return WideSwapOf<2>(at, blocks, swapKeys_, swapPut_, swapCaseless_);
                case 3:
                    return WideSwapOf<3>(at, blocks, swapKeys_, swapPut_, swapCaseless_);
                case 4:
                    return WideSwapOf<4>(at, blocks, swapKeys_, swapPut_, swapCaseless_);
                case 5:
                    return WideSwapOf<5>(at, blocks, swapKeys_, swapPut_, swapCaseless_);
                // Every other count, 0 included, reads kSwapped entries of both arrays.
                default:
                    return WideSwapOf<kSwapped>(at, blocks, swapKeys_, swapPut_, swapCaseless_);
            }
        };
        swap(out, n / 32);
        // The last bytes as one block of their own.
        if (const std::size_t rest = n % 32; rest != 0) {
            // A full block at the end could run past `out + n`, so the rest goes through a buffer:
            // for n = 70, two blocks and then 6 bytes. The zero padding is never copied back.
            char last[32] = {};
            std::memcpy(last, out + n - rest, rest);
            swap(last, 1);
            std::memcpy(out + n - rest, last, rest);
        }
        return;
    }
#endif
#if defined(__SSE2__)
    for (; SimdHas(SimdLevel::Sse2) && i + 16 <= n; i += 16) {
        auto* at = reinterpret_cast<__m128i*>(out + i);
        __m128i bytes = _mm_loadu_si128(at);
        for (std::size_t k = 0; k < swapCount_; ++k) {
            const __m128i same = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(swapFrom_[k]));
            // XOR with from ^ to turns one into the other: 0x61 ^ 0x04 = 0x65. Bytes that differ
            // are masked to 0 and stay. Later entries see the changed byte, so no swapTo_ may
            // equal a later swapFrom_.
            bytes = _mm_xor_si128(
                bytes,
                _mm_and_si128(same, _mm_set1_epi8(static_cast<char>(swapFrom_[k] ^ swapTo_[k]))));
        }
        _mm_storeu_si128(at, bytes);
    }
#endif
    // Takes what the 16-byte loop left, or everything if it did not run: for n = 40, bytes 32 to
    // 39.
    for (; i < n; ++i) {
        for (std::size_t k = 0; k < swapCount_; ++k) {
            if (out[i] == swapFrom_[k]) {
                out[i] = swapTo_[k];
                // One swap per byte: the new value is not looked up again.
                break;
            }
        }
    }
}

}  // namespace roz::detail
