#include "engine/text.h"

#include <string_view>

#include "engine/case_map.h"
#include "engine/rewrite.h"

namespace roz {
namespace {

using detail::kCase;

inline unsigned char Byte(std::string_view s, std::size_t i) noexcept {
    return static_cast<unsigned char>(s[i]);
}

template <bool kUpper>
void MapCaseInto(std::string_view text, char* out) noexcept {
    const std::size_t n = text.size();
    const auto& ascii = kUpper ? kCase.upperAscii : kCase.lowerAscii;
    const auto& map = kUpper ? kCase.upper : kCase.lower;
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = Byte(text, i);
        if (b < 0x80) {
            out[i] = static_cast<char>(ascii[b]);
            ++i;
            continue;
        }
        const std::size_t size = CharSize(text, i);
        if (size == 2 && b >= 0xC3 && b <= 0xC5) {
            out[i] = static_cast<char>(b);
            out[i + 1] = static_cast<char>(map[b - 0xC3][Byte(text, i + 1) - 0x80]);
        } else {
            for (std::size_t k = 0; k < size; ++k) out[i + k] = text[i + k];
        }
        i += size;
    }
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
                        std::string_view replacement, ReplaceMode mode) {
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
        if (!detail::IsCharStart(text.data(), text.size(), at) ||
            !detail::IsCharStart(text.data(), text.size(), end)) {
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
