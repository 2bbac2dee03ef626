// SPDX-License-Identifier: MIT
#include "engine/text.h"

#include <array>
#include <cstring>
#include <string_view>

#include "engine/internal/case_map.h"
#include "engine/simd.h"
#include "engine/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ROZ_CASE_WIDE 1
#endif

namespace roz {
namespace {

using detail::kCase;

inline unsigned char Byte(std::string_view s, std::size_t i) noexcept {
    return static_cast<unsigned char>(s[i]);
}

// Maps eight ASCII bytes at once: sets (upper) or clears (lower) bit 0x20 of
// every byte in a-z (upper) or A-Z (lower). All bytes must be below 0x80.
template <bool kUpper>
inline std::uint64_t MapAscii8(std::uint64_t x) noexcept {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kFirst = kUpper ? 'a' : 'A';
    constexpr std::uint64_t kLast = kUpper ? 'z' : 'Z';
    const std::uint64_t atLeastFirst = x + kOnes * (0x80 - kFirst);
    const std::uint64_t aboveLast = x + kOnes * (0x80 - kLast - 1);
    const std::uint64_t inRange = atLeastFirst & ~aboveLast & (kOnes * 0x80);
    return x ^ (inRange >> 2);
}

// A case mapping changes ASCII letters and the continuation byte of a valid
// two-byte sequence led by 0xC3, 0xC4 or 0xC5. Such a lead byte is always a
// character's first byte, so the byte before decides every byte: one table
// row per kind of byte before (another byte, or one of the three leads).
struct ByteMaps {
    std::array<std::array<unsigned char, 256>, 4> row{};
    std::array<unsigned char, 256> kind{};  // row to use for the byte after this one
};

template <bool kUpper>
constexpr ByteMaps MakeByteMaps() {
    ByteMaps m{};
    const auto& ascii = kUpper ? kCase.upperAscii : kCase.lowerAscii;
    const auto& cont = kUpper ? kCase.upper : kCase.lower;
    for (std::size_t b = 0; b < 256; ++b) {
        m.kind[b] = static_cast<unsigned char>(b >= 0xC3 && b <= 0xC5 ? b - 0xC3 + 1 : 0);
        for (std::size_t k = 0; k < 4; ++k) {
            unsigned char out = static_cast<unsigned char>(b);
            if (b < 0x80) {
                out = ascii[b];
            } else if (k > 0 && b <= 0xBF) {
                out = cont[k - 1][b - 0x80];
            }
            m.row[k][b] = out;
        }
    }
    return m;
}

constexpr ByteMaps kUpperMaps = MakeByteMaps<true>();
constexpr ByteMaps kLowerMaps = MakeByteMaps<false>();

// The continuation byte after one of the three lead bytes, mapped, looked up
// by the two bytes read as one little-endian word with the mask kPairMask
// (the lead's low two bits, 3, 0 and 1, and the continuation's low six).
constexpr std::size_t kPairMask = 0x3F03;
using PairMap = std::array<unsigned char, kPairMask + 1>;

template <bool kUpper>
constexpr PairMap MakePairMap() {
    PairMap m{};
    const auto& cont = kUpper ? kCase.upper : kCase.lower;
    for (std::size_t lead = 0; lead < 3; ++lead) {
        for (std::size_t c = 0; c < 64; ++c) m[(c << 8) | ((0xC3 + lead) & 3)] = cont[lead][c];
    }
    return m;
}

constexpr PairMap kUpperPairs = MakePairMap<true>();
constexpr PairMap kLowerPairs = MakePairMap<false>();

#if defined(__SSE2__)
// Maps the continuation bytes of a block that follow one of the three lead
// bytes: bit k of `mask` stands for in[at + k], which is mapped by the pair
// it forms with the byte before it.
[[gnu::always_inline]] inline void MapContinuations(const PairMap& pairs, const unsigned char* in,
                                                    std::size_t at, unsigned mask,
                                                    char* out) noexcept {
    for (; mask != 0; mask &= mask - 1) {
        const std::size_t k = at + static_cast<std::size_t>(__builtin_ctz(mask));
        std::uint16_t pair;
        std::memcpy(&pair, in + k - 1, 2);
        out[k] = static_cast<char>(pairs[pair & kPairMask]);
    }
}
#endif

#if ROZ_CASE_WIDE
// Which two-byte characters change under the mapping, as bits: bit (c & 7) of
// byte [(lead - 0xC3) * 8 + ((c >> 3) & 7)] for the lead byte and the
// continuation byte c of a character with a partner that way. The partner is
// 0x20 further (lead 0xC3) or one further (0xC4, 0xC5) towards the small letter.
struct ChangingBits {
    std::array<unsigned char, 32> bits{};
};

template <bool kUpper>
constexpr ChangingBits MakeChangingBits() {
    ChangingBits m{};
    const auto& cont = kUpper ? kCase.upper : kCase.lower;
    for (std::size_t lead = 0; lead < 3; ++lead) {
        for (std::size_t c = 0; c < 64; ++c) {
            unsigned char& bits = m.bits[lead * 8 + (c >> 3)];
            if (std::size_t{cont[lead][c]} != 0x80 + c)
                bits = static_cast<unsigned char>(bits | (1u << (c & 7)));
        }
    }
    return m;
}

// Every partner of the table lies where MapCase32 looks for it: checked once,
// when the engine is built.
template <bool kUpper>
constexpr bool PartnersAreNear() {
    const auto& cont = kUpper ? kCase.upper : kCase.lower;
    for (std::size_t lead = 0; lead < 3; ++lead) {
        const int step = (lead == 0 ? 0x20 : 1) * (kUpper ? -1 : 1);
        for (std::size_t c = 0; c < 64; ++c) {
            const int partner = cont[lead][c];
            const int self = 0x80 + static_cast<int>(c);
            if (partner != self && partner != self + step) return false;
        }
    }
    return true;
}
static_assert(PartnersAreNear<true>() && PartnersAreNear<false>());

constexpr ChangingBits kUpperChanging = MakeChangingBits<true>();
constexpr ChangingBits kLowerChanging = MakeChangingBits<false>();

// MapCaseInto's blocks thirty-two bytes at a time, from byte i (at least 1)
// while a whole block is left; returns where it stopped. Without a branch per
// character: a continuation byte after one of the three lead bytes looks up
// whether it changes in ChangingBits (the lead and its top three bits pick the
// byte, its low three bits the bit) and moves by the lead's step if so.
template <bool kUpper>
__attribute__((target("avx2"))) std::size_t MapCase32(const unsigned char* in, std::size_t i,
                                                      std::size_t n, char* out) noexcept {
    const ChangingBits& changing = kUpper ? kUpperChanging : kLowerChanging;
    const __m256i toLetters = _mm256_set1_epi8(static_cast<char>(0x80 - (kUpper ? 'a' : 'A')));
    const __m256i afterLetters = _mm256_set1_epi8(static_cast<char>(0x80 + 26));
    const __m256i bit5 = _mm256_set1_epi8(0x20);
    const __m256i toLeads = _mm256_set1_epi8(static_cast<char>(0x80 - 0xC3));
    const __m256i afterLeads = _mm256_set1_epi8(static_cast<char>(0x80 + 3));
    const __m256i leadStart = _mm256_set1_epi8(static_cast<char>(0xC0));
    const __m256i firstLead = _mm256_set1_epi8(static_cast<char>(0xC3));
    const __m256i middleLead = _mm256_set1_epi8(static_cast<char>(0xC4));
    const __m256i lastLead = _mm256_set1_epi8(static_cast<char>(0xC5));
    const __m256i seven = _mm256_set1_epi8(7);
    const __m256i eight = _mm256_set1_epi8(8);
    const __m256i one = _mm256_set1_epi8(1);
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(changing.bits.data()));
    const __m128i high =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(changing.bits.data() + 16));
    const __m256i bitsLow = _mm256_broadcastsi128_si256(low);    // leads 0xC3, 0xC4
    const __m256i bitsHigh = _mm256_broadcastsi128_si256(high);  // lead 0xC5
    const __m256i bitOf =
        _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                         32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    for (; i + 32 <= n; i += 32) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i - 1));
        const __m256i letters = _mm256_cmpgt_epi8(afterLetters, _mm256_add_epi8(block, toLetters));
        const __m256i ascii = _mm256_xor_si256(block, _mm256_and_si256(letters, bit5));
        const __m256i afterLead = _mm256_cmpgt_epi8(afterLeads, _mm256_add_epi8(before, toLeads));
        const __m256i continuation = _mm256_cmpgt_epi8(leadStart, block);  // 0x80..0xBF
        const __m256i paired = _mm256_and_si256(afterLead, continuation);
        // Byte (lead - 0xC3) * 8 + ((c >> 3) & 7) of the bits: the first
        // sixteen hold the leads 0xC3 and 0xC4, the rest 0xC5.
        const __m256i top = _mm256_and_si256(_mm256_srli_epi16(block, 3), seven);
        const __m256i index =
            _mm256_or_si256(top, _mm256_and_si256(_mm256_cmpeq_epi8(before, middleLead), eight));
        const __m256i row = _mm256_blendv_epi8(_mm256_shuffle_epi8(bitsLow, index),
                                               _mm256_shuffle_epi8(bitsHigh, top),
                                               _mm256_cmpeq_epi8(before, lastLead));
        const __m256i bit = _mm256_shuffle_epi8(bitOf, _mm256_and_si256(block, seven));
        const __m256i changes =
            _mm256_and_si256(paired, _mm256_cmpeq_epi8(_mm256_and_si256(row, bit), bit));
        // The step: 0x20 after 0xC3, one after the other two.
        const __m256i step = _mm256_blendv_epi8(one, bit5, _mm256_cmpeq_epi8(before, firstLead));
        const __m256i moved = _mm256_and_si256(changes, step);
        const __m256i mapped =
            kUpper ? _mm256_sub_epi8(ascii, moved) : _mm256_add_epi8(ascii, moved);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), mapped);
    }
    return i;
}
#endif

template <bool kUpper>
void MapCaseInto(std::string_view text, char* out) noexcept {
    const ByteMaps& maps = kUpper ? kUpperMaps : kLowerMaps;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: the ASCII letters in one go (moved so that
    // the letters are the lowest signed bytes: bytes from 0x80 up are never
    // taken for letters), then the continuation bytes that follow one of the
    // three lead bytes one by one.
    const PairMap& pairs = kUpper ? kUpperPairs : kLowerPairs;
    const __m128i toLetters = _mm_set1_epi8(static_cast<char>(0x80 - (kUpper ? 'a' : 'A')));
    const __m128i afterLetters = _mm_set1_epi8(static_cast<char>(0x80 + 26));
    const __m128i bit5 = _mm_set1_epi8(0x20);
    const __m128i toLeads = _mm_set1_epi8(static_cast<char>(0x80 - 0xC3));
    const __m128i afterLeads = _mm_set1_epi8(static_cast<char>(0x80 + 3));
    const __m128i leadStart = _mm_set1_epi8(static_cast<char>(0xC0));
    // `before`: the byte before each byte of the block.
    auto block16 = [&](std::size_t at, __m128i block, __m128i before) {
        const __m128i letters = _mm_cmpgt_epi8(afterLetters, _mm_add_epi8(block, toLetters));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at),
                         _mm_xor_si128(block, _mm_and_si128(letters, bit5)));
        const __m128i afterLead = _mm_cmpgt_epi8(afterLeads, _mm_add_epi8(before, toLeads));
        const __m128i continuation = _mm_cmplt_epi8(block, leadStart);  // 0x80..0xBF
        auto mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(afterLead, continuation)));
        MapContinuations(pairs, in, at, mask, out);
    };
    if (n >= 16 && SimdHas(SimdLevel::Sse2)) {
        // None before the first byte of the text.
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        block16(0, first, _mm_slli_si128(first, 1));
        i = 16;
#if ROZ_CASE_WIDE
        if (SimdHas(SimdLevel::Avx2)) i = MapCase32<kUpper>(in, i, n, out);
#endif
        for (; i + 16 <= n; i += 16) {
            block16(i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i - 1)));
        }
    }
#endif
    unsigned char kind = i > 0 ? maps.kind[in[i - 1]] : 0;
    while (i < n) {
        if (i + 8 <= n && kind == 0) {
            std::uint64_t word;
            std::memcpy(&word, in + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                word = MapAscii8<kUpper>(word);
                std::memcpy(out + i, &word, 8);
                i += 8;
                continue;
            }
        }
        // Eight bytes (or what is left) one by one, without branches.
        const std::size_t stop = i + 8 < n ? i + 8 : n;
        for (; i < stop; ++i) {
            const unsigned char b = in[i];
            out[i] = static_cast<char>(maps.row[kind][b]);
            kind = maps.kind[b];
        }
    }
}

}  // namespace

std::size_t CharSize(std::string_view text, std::size_t i) noexcept {
    const std::size_t n = text.size();
    const unsigned char lead = Byte(text, i);
    if (lead < 0x80) return 1;
    const std::size_t size = utf8::SequenceSize(lead);
    if (size == 0 || i + size > n || !utf8::SecondByte(lead).Holds(Byte(text, i + 1))) return 1;
    for (std::size_t k = 2; k < size; ++k) {
        if (!utf8::IsContinuation(Byte(text, i + k))) return 1;
    }
    return size;
}

bool IsCharStart(const char* s, std::size_t n, std::size_t p) noexcept {
    if (p == 0 || p >= n) return true;
    if (!utf8::IsContinuation(static_cast<unsigned char>(s[p]))) return true;
    // Only the nearest byte before p that is no continuation byte can begin a
    // sequence that covers p.
    for (std::size_t k = 1; k <= 3 && k <= p; ++k) {
        if (!utf8::IsContinuation(static_cast<unsigned char>(s[p - k]))) {
            return CharSize(std::string_view(s, n), p - k) <= k;
        }
    }
    return true;
}

void UpperInto(std::string_view text, char* out) noexcept { MapCaseInto<true>(text, out); }

void LowerInto(std::string_view text, char* out) noexcept { MapCaseInto<false>(text, out); }

std::string UpperText(std::string_view text) {
    std::string out(text.size(), '\0');
    MapCaseInto<true>(text, out.data());
    return out;
}

std::string LowerText(std::string_view text) {
    std::string out(text.size(), '\0');
    MapCaseInto<false>(text, out.data());
    return out;
}

std::string ReplaceText(std::string_view text, std::string_view pattern,
                        std::string_view replacement) {
    if (pattern.empty() || pattern.size() > text.size()) return std::string(text);
    const std::string upperText = UpperText(text);
    const std::string upperPattern = UpperText(pattern);

    std::string result;
    result.reserve(text.size());
    std::size_t rest = 0;  // start of the part not yet copied or searched
    std::size_t from = 0;  // where the next search begins
    while (true) {
        const std::size_t at = std::string_view(upperText).find(upperPattern, from);
        if (at == std::string_view::npos) break;
        const std::size_t end = at + upperPattern.size();
        // A byte match counts only where it covers whole characters.
        if (!IsCharStart(text.data(), text.size(), at) ||
            !IsCharStart(text.data(), text.size(), end)) {
            from = at + 1;
            continue;
        }
        result.append(text.substr(rest, at - rest));
        result.append(replacement);
        rest = end;
        from = end;
    }
    result.append(text.substr(rest));
    return result;
}

}  // namespace roz
