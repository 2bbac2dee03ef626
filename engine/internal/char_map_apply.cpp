// SPDX-License-Identifier: MIT
// CharMap applied to a text: the bytes that need more than copying found 64 at
// a time, the text between them copied in blocks, each image written from one
// table.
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

#if defined(__SSE2__)
// Bit k set where block[k] (k < 64) is from 0xC0 up or, with bit 5 set, one
// of the first kNeedles needles.
template <std::size_t kNeedles>
[[gnu::always_inline]] inline std::uint64_t SpecialBytes(const char* block,
                                                         const __m128i* needles) noexcept {
    const __m128i bit5 = _mm_set1_epi8(0x20);
    const __m128i lead = _mm_set1_epi8(static_cast<char>(0xC0));
    std::uint64_t mask = 0;
    for (std::size_t q = 0; q < 4; ++q) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * q));
        // From 0xC0 up: the unsigned maximum with 0xC0 is the byte itself.
        __m128i special = _mm_cmpeq_epi8(_mm_max_epu8(bytes, lead), bytes);
        const __m128i folded = _mm_or_si128(bytes, bit5);
        for (std::size_t k = 0; k < kNeedles; ++k)
            special = _mm_or_si128(special, _mm_cmpeq_epi8(folded, needles[k]));
        mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(special))} << (16 * q);
    }
    return mask;
}
#endif

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#define ROZ_CHAR_MAP_WIDE 1
// SpecialBytes of `blocks` whole blocks of 64 bytes from `text` into
// masks[0, blocks), thirty-two bytes per comparison.
template <std::size_t kNeedles>
__attribute__((target("avx2"))) void WideSpecialBytes(const char* text, std::size_t blocks,
                                                      const char* needles,
                                                      std::uint64_t* masks) noexcept {
    const __m256i bit5 = _mm256_set1_epi8(0x20);
    const __m256i lead = _mm256_set1_epi8(static_cast<char>(0xC0));
    __m256i sought[kNeedles > 0 ? kNeedles : 1];
    for (std::size_t k = 0; k < kNeedles; ++k) sought[k] = _mm256_set1_epi8(needles[k]);
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint64_t mask = 0;
        for (std::size_t h = 0; h < 2; ++h) {
            const __m256i bytes =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 64 * b + 32 * h));
            __m256i special = _mm256_cmpeq_epi8(_mm256_max_epu8(bytes, lead), bytes);
            const __m256i folded = _mm256_or_si256(bytes, bit5);
            for (std::size_t k = 0; k < kNeedles; ++k)
                special = _mm256_or_si256(special, _mm256_cmpeq_epi8(folded, sought[k]));
            mask |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(special))}
                    << (32 * h);
        }
        masks[b] = mask;
    }
}
#endif

}  // namespace

CharMap::Written CharMap::WriteOther(const char* text, std::size_t i, std::size_t n,
                                     char* w) const noexcept {
    const std::string_view whole(text, n);
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t size = CharSize(whole, i);
    bool kept = longer_[b];  // its image is in images_
    if (size <= 2) {
        kept = entries_[size == 1 ? std::size_t{b}
                                  : TwoByteIndex(b, static_cast<unsigned char>(text[i + 1]))]
                   .Size == kLong;
    }
    const std::string_view image = kept ? LongImage(whole.substr(i, size)) : std::string_view();
    if (!image.empty()) {
        for (std::size_t k = 0; k < image.size(); k += 16) std::memcpy(w + k, image.data() + k, 16);
        w += image.size();
    } else {
        // Unchanged: copied as it is.
        std::memcpy(w, text + i, size);
        w += size;
    }
    return {size, w};
}

std::size_t CharMap::Apply(const char* text, std::size_t n, char* out) const noexcept {
    // The search for the few mapped ASCII characters compiled for their number.
    switch (asciiCount_) {
        case 0:
            return Map<0>(text, n, out);
        case 1:
            return Map<1>(text, n, out);
        case 2:
            return Map<2>(text, n, out);
        case 3:
            return Map<3>(text, n, out);
        case 4:
            return Map<4>(text, n, out);
        case 5:
            return Map<5>(text, n, out);
        case 6:
            return Map<6>(text, n, out);
        case 7:
            return Map<7>(text, n, out);
        case 8:
            return Map<8>(text, n, out);
        default:
            return Map<kAsciiSeen + 1>(text, n, out);
    }
}

// kNeedles: the number of mapped ASCII characters, or kAsciiSeen + 1 when
// there are too many to compare with each.
template <std::size_t kNeedles>
std::size_t CharMap::Map(const char* text, std::size_t n, char* out) const noexcept {
    char* w = out;
    std::size_t done = 0;  // text[0, done) is written
    // Copies text[done, to) to w: 32 bytes at a time where the text has them
    // (the output has slack), one call for the rest near its end.
    // kInside: the text holds 32 bytes from `done` on. Both lambdas are
    // forced inline: called, they would reach `w` and `done` through their
    // captures, and every byte stored through `w` (which may alias anything)
    // would load them again.
    auto copyTo = [&]<bool kInside = false>(std::size_t to) __attribute__((always_inline)) {
        const std::size_t size = to - done;
        if ((kInside || done + 32 <= n) && size <= 32) {
            std::memcpy(w, text + done, 16);
            std::memcpy(w + 16, text + done + 16, 16);
        } else {
            std::memcpy(w, text + done, size);
        }
        w += size;
    };
        // Bit k of specials(base) set where text[base + k] begins a character
        // that may need more than copying: a mapped ASCII character, or a byte
        // from 0xC0 up (a lead byte, or one that begins no character).
#if defined(__SSE2__)
    const bool sse2 = SimdHas(SimdLevel::Sse2);
    __m128i needles[kAsciiSeen];
    for (std::size_t k = 0; k < kAsciiSeen; ++k) needles[k] = _mm_set1_epi8(asciiMapped_[k]);
#endif
    auto specials = [&](std::size_t base) {
        const std::size_t count = std::min<std::size_t>(64, n - base);
#if defined(__SSE2__)
        if constexpr (kNeedles <= kAsciiSeen) {
            if (sse2) {
                if (count == 64) return SpecialBytes<kNeedles>(text + base, needles);
                // The last bytes, with zeros after them that count for nothing.
                char last[64] = {};
                std::memcpy(last, text + base, count);
                return SpecialBytes<kNeedles>(last, needles) & ((std::uint64_t{1} << count) - 1);
            }
        }
#endif
        std::uint64_t mask = 0;
        for (std::size_t k = 0; k < count; ++k)
            mask |= std::uint64_t{special_[static_cast<unsigned char>(text[base + k])]} << k;
        return mask;
    };
    // In a local, which the stores through `w` (a char pointer, which may
    // alias anything) do not make the loop load again.
    const Short* const entries = entries_.data();
#if ROZ_CHAR_MAP_WIDE
    // Where the processor has the instructions, the masks of up to 64 whole
    // blocks ahead, made in one pass.
    const bool wide = SimdHas(SimdLevel::Avx2);
    constexpr std::size_t kAhead = 64;
    std::uint64_t ahead[kAhead];
    std::size_t aheadFrom = 0;  // the block of ahead[0]
    std::size_t aheadCount = 0;
#endif
    for (std::size_t base = 0; base < n; base += 64) {
        std::uint64_t first;
#if ROZ_CHAR_MAP_WIDE
        if constexpr (kNeedles <= kAsciiSeen) {
            if (wide && base / 64 >= aheadFrom + aheadCount && base + 64 <= n) {
                aheadFrom = base / 64;
                aheadCount = std::min(kAhead, (n - base) / 64);
                WideSpecialBytes<kNeedles>(text + base, aheadCount, asciiMapped_, ahead);
            }
        }
        first = base / 64 < aheadFrom + aheadCount ? ahead[base / 64 - aheadFrom] : specials(base);
#else
        first = specials(base);
#endif
        // kInside: the block and 32 bytes after it are in the text, which
        // spares the checks for its end.
        auto block = [&]<bool kInside>(std::uint64_t mask) __attribute__((always_inline)) {
            for (; mask != 0; mask &= mask - 1) {
                const std::size_t at = base + static_cast<std::size_t>(__builtin_ctzll(mask));
                if (at < done) continue;  // inside a character already written
                copyTo.template operator()<kInside>(at);
                // ASCII or a valid two-byte character: one table for both,
                // chosen without branches (the byte after the text reads as 0).
                const auto b = static_cast<unsigned char>(text[at]);
                const auto next =
                    static_cast<unsigned char>(kInside || at + 1 < n ? text[at + 1] : 0);
                const unsigned two = static_cast<unsigned>(utf8::kLead2.Holds(b)) &
                                     static_cast<unsigned>(utf8::IsContinuation(next));
                const Short& entry = entries[two != 0 ? TwoByteIndex(b, next) : std::size_t{b}];
                if ((b < 0x80 || two != 0) && entry.Size != kLong) {
                    std::memcpy(w, entry.Bytes, 16);
                    w += entry.Size;
                    done = at + 1 + two;
                } else {
                    const Written written = WriteOther(text, at, n, w);
                    done = at + written.Taken;
                    w = written.End;
                }
            }
        };
        if (base + 96 <= n) {
            block.template operator()<true>(first);
        } else {
            block.template operator()<false>(first);
        }
    }
    copyTo(n);
    const auto size = static_cast<std::size_t>(w - out);
    if (swapCount_ != 0) Swap(out, size);
    return size;
}

}  // namespace roz::detail
