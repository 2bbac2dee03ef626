// SPDX-License-Identifier: MIT
#include "engine/internal/char_map.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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

std::uint32_t CharKey(std::string_view c) noexcept {
    std::uint32_t key = 0;
    std::memcpy(&key, c.data(), std::min<std::size_t>(c.size(), 4));
    return key;
}

std::size_t TwoByteIndex(unsigned char lead, unsigned char next) noexcept {
    return 256 + (((lead & 0x1Fu) << 6) | (next & 0x3Fu));
}

}  // namespace

CharMap::CharMap(const std::vector<CompiledRule>& rules) : entries_(256 + 2048) {
    // Every character its own image.
    for (unsigned b = 0; b < 256; ++b) {
        entries_[b].Bytes[0] = static_cast<char>(b);
        entries_[b].Size = 1;
        special_[b] = b >= 0xC0;
    }
    for (std::size_t k = 0; k < 2048; ++k) {
        const char c[2] = {static_cast<char>(0xC0 | (k >> 6)),
                           static_cast<char>(0x80 | (k & 0x3F))};
        std::memcpy(entries_[256 + k].Bytes, c, 2);
        entries_[256 + k].Size = 2;
    }
    // Every character that some rule matches: the small letter of its pattern
    // and that letter's capital. Its image: the rules run over it alone.
    std::vector<std::string> domain;
    for (const CompiledRule& rule : rules) {
        domain.push_back(rule.Fold);
        domain.push_back(UpperText(rule.Fold));
    }
    std::sort(domain.begin(), domain.end());
    domain.erase(std::unique(domain.begin(), domain.end()), domain.end());
    // A rule changes an image only where the image's capitals hold the
    // pattern's; the others are passed over without building their capitals.
    std::vector<std::string> upperFolds;
    upperFolds.reserve(rules.size());
    for (const CompiledRule& rule : rules) upperFolds.push_back(UpperText(rule.Fold));
    std::vector<std::pair<std::string, std::string>> images;
    for (const std::string& c : domain) {
        std::string image = c;
        std::string upperImage = UpperText(image);
        for (std::size_t r = 0; r < rules.size(); ++r) {
            if (upperImage.find(upperFolds[r]) == std::string::npos) continue;
            image = ReplaceText(image, rules[r].Fold, rules[r].Replacement);
            upperImage = UpperText(image);
        }
        if (image != c) images.emplace_back(c, image);
    }
#if defined(__SSE2__)
    // The ASCII characters to swap after the map: their image one ASCII
    // byte, and no image holding them.
    bool inImage[128] = {};
    for (const auto& [c, image] : images) {
        for (const char b : image) {
            if (static_cast<unsigned char>(b) < 0x80) inImage[static_cast<unsigned char>(b)] = true;
        }
    }
    for (const auto& [c, image] : images) {
        const auto b = static_cast<unsigned char>(c[0]);
        if (c.size() != 1 || b >= 0x80 || inImage[b] || image.size() != 1 ||
            static_cast<unsigned char>(image[0]) >= 0x80 || swapCount_ == kSwapped)
            continue;
        swapFrom_[swapCount_] = c[0];
        swapTo_[swapCount_] = image[0];
        ++swapCount_;
    }
    // Whether `c` is swapped, and for `to` (which may be any byte, NUL too).
    const auto swapsTo = [&](char c, char to) {
        const char* at = std::find(swapFrom_, swapFrom_ + swapCount_, c);
        return at != swapFrom_ + swapCount_ && swapTo_[at - swapFrom_] == to;
    };
    swapCaseless_ = swapCount_ > 0;
    for (std::size_t k = 0; k < swapCount_; ++k) {
        const char small = static_cast<char>(swapFrom_[k] | 0x20);
        swapCaseless_ = swapCaseless_ && small >= 'a' && small <= 'z' &&
                        swapsTo(small, swapTo_[k]) &&
                        swapsTo(static_cast<char>(small - 0x20), swapTo_[k]);
    }
    for (std::size_t k = 0; k < swapCount_; ++k) {
        const char key = swapCaseless_ ? static_cast<char>(swapFrom_[k] | 0x20) : swapFrom_[k];
        if (std::find(swapKeys_, swapKeys_ + swapKeyCount_, key) != swapKeys_ + swapKeyCount_)
            continue;
        swapKeys_[swapKeyCount_] = key;
        swapPut_[swapKeyCount_] = swapTo_[k];
        ++swapKeyCount_;
    }
#endif
    // A swapped character keeps itself as its entry: when the search for
    // the others takes it too, it is copied, and swapped with the rest.
    for (const auto& [c, image] : images) {
        if (c.size() != 1 ||
            std::find(swapFrom_, swapFrom_ + swapCount_, c[0]) == swapFrom_ + swapCount_)
            Set(c, image);
    }
    std::sort(long_.begin(), long_.end(),
              [](const Long& a, const Long& b) { return a.Key < b.Key; });
}

void CharMap::Set(std::string_view c, std::string_view image) {
    growth_ = std::max(growth_, (image.size() + c.size() - 1) / c.size());
    const auto lead = static_cast<unsigned char>(c[0]);
    Short* entry = c.size() == 1   ? &entries_[lead]
                   : c.size() == 2 ? &entries_[TwoByteIndex(lead, static_cast<unsigned char>(c[1]))]
                                   : nullptr;
    if (c.size() == 1 && lead < 0x80) {
        special_[lead] = true;
        // Looked for with bit 5 set, which takes a capital to its small letter.
        const auto sought = static_cast<char>(lead | 0x20);
        const char* begin = asciiMapped_;
        const char* end = begin + std::min(asciiCount_, kAsciiSeen);
        if (std::find(begin, end, sought) == end) {
            if (asciiCount_ < kAsciiSeen) asciiMapped_[asciiCount_] = sought;
            ++asciiCount_;
        }
    }
    if (entry != nullptr && image.size() < 16) {
        std::memcpy(entry->Bytes, image.data(), image.size());
        entry->Size = static_cast<std::uint8_t>(image.size());
        return;
    }
    if (entry != nullptr) entry->Size = kLong;
    if (c.size() > 2) longer_[lead] = true;
    long_.push_back({CharKey(c), static_cast<std::uint32_t>(images_.size()),
                     static_cast<std::uint32_t>(image.size())});
    images_.insert(images_.end(), image.begin(), image.end());
    images_.resize((images_.size() + 15) / 16 * 16 + 16, '\0');
}

// The image of a character kept in images_, or an empty view for a character
// the map leaves alone.
std::string_view CharMap::LongImage(std::string_view c) const noexcept {
    const std::uint32_t key = CharKey(c);
    const auto it = std::lower_bound(long_.begin(), long_.end(), key,
                                     [](const Long& a, std::uint32_t k) { return a.Key < k; });
    if (it == long_.end() || it->Key != key) return {};
    return std::string_view(images_.data() + it->Offset, it->Size);
}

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
        const __m256i compared = kCaseless ? _mm256_or_si256(bytes, bit5) : bytes;
        __m256i result = bytes;
        for (std::size_t k = 0; k < kKeys; ++k)
            result = _mm256_blendv_epi8(result, image[k], _mm256_cmpeq_epi8(compared, sought[k]));
        _mm256_storeu_si256(at, result);
    }
}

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
                default:
                    return WideSwapOf<kSwapped>(at, blocks, swapKeys_, swapPut_, swapCaseless_);
            }
        };
        swap(out, n / 32);
        // The last bytes as one block of their own.
        if (const std::size_t rest = n % 32; rest != 0) {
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
            bytes = _mm_xor_si128(
                bytes,
                _mm_and_si128(same, _mm_set1_epi8(static_cast<char>(swapFrom_[k] ^ swapTo_[k]))));
        }
        _mm_storeu_si128(at, bytes);
    }
#endif
    for (; i < n; ++i) {
        for (std::size_t k = 0; k < swapCount_; ++k) {
            if (out[i] == swapFrom_[k]) {
                out[i] = swapTo_[k];
                break;
            }
        }
    }
}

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
