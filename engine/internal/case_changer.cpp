// SPDX-License-Identifier: MIT
#include "engine/internal/case_changer.h"

#include "engine/internal/case_map.h"
#include "engine/text.h"

namespace roz::detail {
namespace {

// Writes the case-changed text to dst (text.size() bytes), asking `upper`
// once per character, in order.
template <typename Upper>
void Map(std::string_view text, char* dst, Upper&& upper) {
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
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
}

}  // namespace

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
        Map(text, dst, [this] { return (position_++ & 1) == 0; });
    } else {
        Map(text, dst, [this] {
            const std::int64_t r = generator_.RandomBelow(range_);
            const std::int64_t v = r + 1;
            const auto magnitude = static_cast<std::uint32_t>(v < 0 ? -v : v);
            return magnitude * divisor_ > divisor_ - 1;  // not a multiple: upper
        });
    }
}

}  // namespace roz::detail
