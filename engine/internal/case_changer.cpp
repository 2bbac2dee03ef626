// SPDX-License-Identifier: MIT
#include "engine/internal/case_changer.h"

#include "engine/internal/case_map.h"
#include "engine/internal/two_byte_block.h"
#include "engine/simd.h"
#include "engine/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace roz::detail {
namespace {

// Writes the case-changed characters of text[i, ...) to dst (at the same
// offsets), asking `upper` once per character, in order, up to `until` or past
// it to the end of the character there. Returns where it stopped.
template <typename Upper>
std::size_t Map(std::string_view text, std::size_t i, std::size_t until, char* dst, Upper&& upper) {
    while (i < until) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            dst[i] = static_cast<char>(upper() ? kCase.upperAscii[b] : kCase.lowerAscii[b]);
            ++i;
            continue;
        }
        const std::size_t size = CharSize(text, i);
        const bool up = upper();
        if (size == 2 && b >= 0xC3 && b <= 0xC5) {
            const auto cont = static_cast<unsigned char>(text[i + 1]);
            dst[i] = static_cast<char>(b);
            dst[i + 1] = static_cast<char>(up ? kCase.upper[b - 0xC3][cont - 0x80]
                                              : kCase.lower[b - 0xC3][cont - 0x80]);
        } else {
            for (std::size_t k = 0; k < size; ++k) dst[i + k] = text[i + k];
        }
        i += size;
    }
    return i;
}

}  // namespace

// The alternating case change sixteen bytes at a time where a block holds
// only ASCII and whole two-byte characters (in Czech text nearly every
// block): the characters start at the bytes that continue none, so the
// parity of each character is a running count of those, and every ASCII
// letter of the block is mapped at once; the accented letters follow one by
// one. Other blocks go character by character.
void CaseChanger::Alternate(std::string_view text, char* dst) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    auto next = [this] { return (position_++ & 1) == 0; };
    std::size_t i = 0;
#if defined(__SSE2__)
    if (SimdHas(SimdLevel::Sse2)) {
        // Signed bytes: 0xC3..0xC5 are -61..-59.
        const __m128i pairLeadLow = _mm_set1_epi8(-62);
        const __m128i pairLeadHigh = _mm_set1_epi8(-58);
        const __m128i ones = _mm_set1_epi8(-1);
        const __m128i bit5 = _mm_set1_epi8(0x20);
        while (i + 16 <= n) {
            const TwoByteBlock sorted(in + i);
            if (!sorted.Plain()) {
                i = Map(text, i, i + 16, dst, next);
                continue;
            }
            const __m128i block = sorted.bytes;
            const __m128i cont = sorted.continuation;
            // A lead byte in the last place waits for the next block.
            const unsigned take = sorted.Take();
            // The parity of the number of characters that start up to each byte
            // and that of position_ tell whether the character there is upper-cased.
            __m128i parity = _mm_andnot_si128(cont, ones);
            parity = _mm_xor_si128(parity, _mm_slli_si128(parity, 1));
            parity = _mm_xor_si128(parity, _mm_slli_si128(parity, 2));
            parity = _mm_xor_si128(parity, _mm_slli_si128(parity, 4));
            parity = _mm_xor_si128(parity, _mm_slli_si128(parity, 8));
            const __m128i up = (position_ & 1) == 0 ? parity : _mm_xor_si128(parity, ones);
            const __m128i small = _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8('a' - 1)),
                                                _mm_cmplt_epi8(block, _mm_set1_epi8('z' + 1)));
            const __m128i capital = _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8('A' - 1)),
                                                  _mm_cmplt_epi8(block, _mm_set1_epi8('Z' + 1)));
            const __m128i flip =
                _mm_or_si128(_mm_and_si128(up, small), _mm_andnot_si128(up, capital));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                             _mm_xor_si128(block, _mm_and_si128(flip, bit5)));
            // The second bytes of the accented letters, one by one.
            const auto pairLeads = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
                _mm_cmpgt_epi8(block, pairLeadLow), _mm_cmplt_epi8(block, pairLeadHigh))));
            const auto upper = static_cast<unsigned>(_mm_movemask_epi8(up));
            const unsigned taken = (1u << take) - 1;
            for (unsigned m = (pairLeads << 1) & taken; m != 0; m &= m - 1) {
                const auto k = static_cast<unsigned>(__builtin_ctz(m));
                const std::size_t lead = in[i + k - 1] - 0xC3u;
                const std::size_t second = in[i + k] - 0x80u;
                dst[i + k] = static_cast<char>((upper >> k) & 1u ? kCase.upper[lead][second]
                                                                 : kCase.lower[lead][second]);
            }
            position_ += sorted.Characters();
            i += take;
        }
    }
#endif
    Map(text, i, n, dst, next);
}

CaseChanger::CaseChanger(const TransformSettings& settings, Generator& generator)
    : mode_(settings.CaseMode), range_(settings.RandomRange), generator_(generator) {
    // Lower-case when r + 1 is a multiple of M, tested on magnitudes:
    // |r + 1| <= 2^31 and |M| <= 2^31 both fit 32 bits unsigned.
    const std::int64_t m = settings.CaseModulus;
    modulus_ = static_cast<std::uint32_t>(m < 0 ? -m : m);
    // n is a multiple of d exactly when n * c mod 2^64 < c, c = 2^64 / d rounded up.
    if (modulus_ != 0) divisor_ = ~std::uint64_t{0} / modulus_ + 1;
}

void CaseChanger::Apply(std::string_view text, std::string& out) {
    if (text.empty()) return;
    if (mode_ == TCaseMode::Random && modulus_ == 0) {
        generator_.RandomBelow(range_);  // the draw for the first position comes first
        throw DivisionByZero();
    }
    const std::size_t base = out.size();
    out.resize(base + text.size());
    char* dst = out.data() + base;
    if (mode_ == TCaseMode::Alternating) {
        Alternate(text, dst);
    } else {
        Map(text, 0, text.size(), dst, [this] {
            const std::int64_t r = generator_.RandomBelow(range_);
            const std::int64_t v = r + 1;
            const auto magnitude = static_cast<std::uint32_t>(v < 0 ? -v : v);
            return magnitude * divisor_ > divisor_ - 1;  // not a multiple: upper
        });
    }
}

}  // namespace roz::detail
