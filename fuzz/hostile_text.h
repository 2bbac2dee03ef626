// SPDX-License-Identifier: MIT
// Turns fuzz input bytes into text that is hard on a text engine.
//
// Every byte stands for itself, so UTF-8 text (Czech, emoji, stray lead and
// continuation bytes, CR, LF, NUL) passes through unchanged, except the
// control bytes 0x01..0x1F other than TAB, LF and CR: each of those stands for
// one hostile token, so that a mutation of one byte reaches it. The tokens are
// case pairs (á/Á, ä/Ä, č/Č, ř/Ř, ů/Ů, š/Š, ž/Ž), characters next to them
// that have no partner here (× and ÷ sit where a capital and its small letter
// would, ß, µ, ÿ/Ÿ and ø/Ø are pairs elsewhere), truncated, overlong, surrogate
// and out-of-range sequences and an emoji:
//   HostileText("\x01x\x02\n") == "áxÁ\n"
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace roz::fuzz {

using namespace std::string_view_literals;

// clang-format off
inline constexpr std::array<std::string_view, 32> kTokens = {
    "\0"sv, "á"sv, "Á"sv, "ä"sv, "Ä"sv, "č"sv, "Č"sv, "ř"sv,
    "Ř"sv,  "\t"sv, "\n"sv, "ů"sv, "Ů"sv, "\r"sv, "š"sv, "Š"sv,
    "ž"sv,  "Ž"sv, "×"sv, "÷"sv, "ß"sv, "µ"sv, "ÿ"sv, "Ÿ"sv,
    "ø"sv,  "Ø"sv,
    "\xE2\x82"sv,          // truncated at the end of the token
    "\xF0\x9F"sv,          // likewise
    "\xC0\xAF"sv,          // overlong
    "\xED\xA0\x80"sv,      // surrogate
    "\xF4\x90\x80\x80"sv,  // above U+10FFFF
    "😀"sv,
};
// clang-format on

inline void AppendHostile(std::string& text, char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b < kTokens.size()) {
        text += kTokens[b];
    } else {
        text += c;
    }
}

inline std::string HostileText(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) AppendHostile(text, c);
    return text;
}

}  // namespace roz::fuzz
