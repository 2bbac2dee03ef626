#include "engine/text.h"

#include <array>
#include <vector>

namespace roz {
namespace {

// The 40 accented case pairs (small letter, capital) as code points. All of
// them are two-byte UTF-8 sequences whose partners share the lead byte, so a
// case mapping only ever rewrites a continuation byte.
constexpr std::array<std::array<char32_t, 2>, 40> kAccentedPairs = {{
    {0x00E1, 0x00C1}, {0x00E2, 0x00C2}, {0x0103, 0x0102}, {0x00E4, 0x00C4},
    {0x0105, 0x0104}, {0x0107, 0x0106}, {0x00E7, 0x00C7}, {0x010D, 0x010C},
    {0x010F, 0x010E}, {0x0111, 0x0110}, {0x00E9, 0x00C9}, {0x0119, 0x0118},
    {0x00EB, 0x00CB}, {0x011B, 0x011A}, {0x00ED, 0x00CD}, {0x00EE, 0x00CE},
    {0x013A, 0x0139}, {0x013E, 0x013D}, {0x0142, 0x0141}, {0x0144, 0x0143},
    {0x0148, 0x0147}, {0x00F3, 0x00D3}, {0x00F4, 0x00D4}, {0x0151, 0x0150},
    {0x00F6, 0x00D6}, {0x0155, 0x0154}, {0x0159, 0x0158}, {0x015B, 0x015A},
    {0x015F, 0x015E}, {0x0161, 0x0160}, {0x0163, 0x0162}, {0x0165, 0x0164},
    {0x00FA, 0x00DA}, {0x016F, 0x016E}, {0x0171, 0x0170}, {0x00FC, 0x00DC},
    {0x00FD, 0x00DD}, {0x017A, 0x0179}, {0x017C, 0x017B}, {0x017E, 0x017D},
}};

// Continuation-byte maps for the lead bytes 0xC3, 0xC4 and 0xC5: entry
// [lead - 0xC3][cont - 0x80] is the continuation byte of the partner, or the
// byte itself where the character has no partner in that direction.
struct ContinuationMaps {
    std::array<std::array<unsigned char, 64>, 3> upper{};
    std::array<std::array<unsigned char, 64>, 3> lower{};
};

constexpr ContinuationMaps MakeContinuationMaps() {
    ContinuationMaps maps{};
    for (std::size_t lead = 0; lead < 3; ++lead) {
        for (std::size_t cont = 0; cont < 64; ++cont) {
            maps.upper[lead][cont] = static_cast<unsigned char>(0x80 + cont);
            maps.lower[lead][cont] = static_cast<unsigned char>(0x80 + cont);
        }
    }
    for (const auto& pair : kAccentedPairs) {
        const char32_t small = pair[0];
        const char32_t capital = pair[1];
        const std::size_t lead = (small >> 6) - 0x03;  // 0xC3 - 0xC0
        maps.upper[lead][small & 0x3F] = static_cast<unsigned char>(0x80 | (capital & 0x3F));
        maps.lower[lead][capital & 0x3F] = static_cast<unsigned char>(0x80 | (small & 0x3F));
    }
    return maps;
}

constexpr ContinuationMaps kMaps = MakeContinuationMaps();

inline unsigned char Byte(std::string_view s, std::size_t i) noexcept {
    return static_cast<unsigned char>(s[i]);
}

template <bool kUpper>
void MapCaseInto(std::string_view text, char* out) noexcept {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = Byte(text, i);
        if (b < 0x80) {
            if constexpr (kUpper) {
                out[i] = (b >= 'a' && b <= 'z') ? static_cast<char>(b - 0x20) : static_cast<char>(b);
            } else {
                out[i] = (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 0x20) : static_cast<char>(b);
            }
            ++i;
            continue;
        }
        const std::size_t size = CharSize(text, i);
        if (size == 2 && b >= 0xC3 && b <= 0xC5) {
            const unsigned char cont = Byte(text, i + 1);
            const auto& map = kUpper ? kMaps.upper : kMaps.lower;
            out[i] = static_cast<char>(b);
            out[i + 1] = static_cast<char>(map[b - 0xC3][cont - 0x80]);
        } else {
            for (std::size_t k = 0; k < size; ++k) out[i + k] = text[i + k];
        }
        i += size;
    }
}

// Marks which byte offsets of `text` start a character (and the end).
std::vector<bool> CharBoundaries(std::string_view text) {
    std::vector<bool> starts(text.size() + 1, false);
    std::size_t i = 0;
    while (i < text.size()) {
        starts[i] = true;
        i += CharSize(text, i);
    }
    starts[text.size()] = true;
    return starts;
}

}  // namespace

std::size_t CharSize(std::string_view text, std::size_t i) noexcept {
    const std::size_t n = text.size();
    const unsigned char b0 = Byte(text, i);
    if (b0 < 0x80) return 1;
    auto cont = [&](std::size_t k, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return i + k < n && Byte(text, i + k) >= lo && Byte(text, i + k) <= hi;
    };
    if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 1;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        // E0 excludes overlong forms, ED excludes UTF-16 surrogates.
        const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2) ? 3 : 1;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        // F0 excludes overlong forms, F4 stops at U+10FFFF.
        const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 1;
    }
    return 1;
}

std::size_t TextLength(std::string_view text) noexcept {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += CharSize(text, i)) ++count;
    return count;
}

void UpperInto(std::string_view text, char* out) noexcept { MapCaseInto<true>(text, out); }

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
                        std::string_view replacement, ReplaceMode mode) {
    if (pattern.empty() || pattern.size() > text.size()) return std::string(text);
    const std::string upperText = UpperText(text);
    const std::string upperPattern = UpperText(pattern);
    const std::vector<bool> starts = CharBoundaries(text);

    std::string result;
    result.reserve(text.size());
    std::size_t rest = 0;  // start of the part not yet copied or searched
    std::size_t from = 0;  // where the next search begins
    while (true) {
        const std::size_t at = std::string_view(upperText).find(upperPattern, from);
        if (at == std::string_view::npos) break;
        const std::size_t end = at + upperPattern.size();
        // A byte match counts only where it covers whole characters.
        if (!starts[at] || !starts[end]) {
            from = at + 1;
            continue;
        }
        result.append(text.substr(rest, at - rest));
        result.append(replacement);
        rest = end;
        from = end;
        if (mode == ReplaceMode::FirstOnly) break;
    }
    result.append(text.substr(rest));
    return result;
}

std::string CharAt(std::string_view text, std::int32_t position) {
    if (position < 1) return {};
    std::int32_t index = 1;
    for (std::size_t i = 0; i < text.size(); ++index) {
        const std::size_t size = CharSize(text, i);
        if (index == position) return std::string(text.substr(i, size));
        i += size;
    }
    return {};
}

}  // namespace roz
