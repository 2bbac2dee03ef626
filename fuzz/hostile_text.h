// Turns fuzz input bytes into text that is hard on a text engine: case pairs
// and near-pairs (× and ÷ sit where a capital and its small letter would),
// letters the rules touch, CR, LF, NUL, stray UTF-8 lead and continuation
// bytes, truncated, overlong and surrogate sequences, emoji.
//
// Each input byte below kTokens.size() stands for one token; a byte up to 0x7F
// stands for itself (so 'a'..'z' are themselves); a byte from 0x80 on is itself
// as a raw byte. Decoding never fails:
//   HostileText("\x00\x01") == "aA"
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace roz::fuzz {

using namespace std::string_view_literals;

// clang-format off
inline constexpr std::array kTokens = {
    "a"sv, "A"sv, "á"sv, "Á"sv, "ä"sv, "Ä"sv, "č"sv, "Č"sv, "ř"sv, "Ř"sv, "ů"sv, "Ů"sv,
    "ž"sv, "Ž"sv, "š"sv, "Š"sv, "ě"sv, "ď"sv, "Ď"sv, "ł"sv, "Ł"sv, "×"sv, "÷"sv, "ß"sv,
    "µ"sv, "ÿ"sv, "Ÿ"sv, "ø"sv, "Ø"sv, "V"sv, "W"sv, "KV"sv, "ch"sv, "CH"sv, "X"sv,
    " "sv, "!"sv, "?"sv, "."sv, ","sv, "\r"sv, "\n"sv, "\r\n"sv, "\0"sv, "\t"sv,
    "\x80"sv, "\xBF"sv, "\x97"sv, "\xC3"sv, "\xC4"sv, "\xC5"sv,   // stray bytes
    "\xE2\x82"sv, "\xF0\x9F"sv,                                  // truncated
    "\xC0\xAF"sv, "\xED\xA0\x80"sv, "\xF4\x90\x80\x80"sv,         // overlong, surrogate, too large
    "😀"sv, "€"sv, "ё"sv, "Ё"sv, "\xEF\xBB\xBF"sv,
};
// clang-format on
static_assert(kTokens.size() <= 0x61, "the bytes 'a'..'z' must stay themselves");

inline std::string HostileText(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < kTokens.size()) {
            text += kTokens[b];
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace roz::fuzz
