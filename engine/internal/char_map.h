// SPDX-License-Identifier: MIT
// A run of one-character rules fused into one map from character to string.
// Internal to the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/internal/compiled_rule.h"

namespace roz::detail {

// Rules that each replace one character by a non-empty string, run one after
// another, fused into one map from character to string: running them in turn
// over a text equals replacing every character by its image in one pass,
//   {"v" -> "w", "w" -> "W"} maps v and V to "W", w to "W" and W to "W",
// because such a rule sees one character at a time and its replacement (whole
// UTF-8) never changes how the characters around it are read.
class CharMap {
public:
    explicit CharMap(const std::vector<CompiledRule>& rules);

    // At most this many output bytes per input byte.
    std::size_t Growth() const noexcept { return growth_; }
    // Writes the image of text[0, n) to `out`, which must hold n * Growth() +
    // kSlack bytes. Returns the number of bytes of the image. Every image is
    // whole UTF-8, so the folded form of the image is that of it as a whole.
    std::size_t Apply(const char* text, std::size_t n, char* out) const noexcept;
    static constexpr std::size_t kSlack = 64;

private:
    // The image of one character when it has at most 15 bytes (Size < 16);
    // the others are kept in images_, found through Long.
    struct Short {
        char Bytes[15];
        std::uint8_t Size;
    };
    static constexpr std::uint8_t kLong = 0xFF;

    // Where the entry of a two-byte character is in entries_.
    static std::size_t TwoByteIndex(unsigned char lead, unsigned char next) noexcept {
        return 256 + (((lead & 0x1Fu) << 6) | (next & 0x3Fu));
    }
    void Set(std::string_view c, std::string_view image);
    std::string_view LongImage(std::string_view c) const noexcept;
    template <std::size_t kNeedles>
    std::size_t Map(const char* text, std::size_t n, char* out) const noexcept;
    // Writes the image of the character at text[i] that Apply's table of
    // short images does not cover (longer characters, bytes that begin none,
    // images kept in images_) to `w`; returns the bytes it took from the text
    // and the end of what it wrote.
    struct Written {
        std::size_t Taken;
        char* End;
    };
    Written WriteOther(const char* text, std::size_t i, std::size_t n, char* w) const noexcept;

    // Images by character: single bytes (ASCII characters, and any other byte
    // as itself) at their value, then all 2^11 two-byte characters at 256 plus
    // their code point.
    std::vector<Short> entries_;
    bool special_[256] = {};  // bytes that may begin a character the map changes
    // Characters of three or four bytes, and images too long for a Short.
    struct Long {
        std::uint32_t Key;  // the character's bytes
        std::uint32_t Offset;
        std::uint32_t Size;
    };
    std::vector<Long> long_;    // sorted by Key
    std::vector<char> images_;  // each padded to a multiple of 16 bytes
    bool longer_[256] = {};     // lead bytes of mapped 3- and 4-byte characters
    // ASCII characters whose image is one ASCII byte that no image holds, so
    // that a pass over the image of a text can put it in for every such byte
    // left: they are copied with the text around them, and afterwards
    // swapped, thirty-two or sixteen at a time ({"v" -> "w"}: every v).
    static constexpr std::size_t kSwapped = 6;
    char swapFrom_[kSwapped] = {};
    char swapTo_[kSwapped] = {};
    std::size_t swapCount_ = 0;
    // The same as compared in a pass: a letter swapped for the same byte as
    // its capital compares once, with bit 5 set (swapCaseless_, when every
    // one is such a letter).
    char swapKeys_[kSwapped] = {};
    char swapPut_[kSwapped] = {};
    std::size_t swapKeyCount_ = 0;
    bool swapCaseless_ = false;
    void Swap(char* out, std::size_t n) const noexcept;
    // The ASCII characters that the map changes, with bit 5 set, when there
    // are few (asciiCount_ counts them all), but for the swapped ones.
    static constexpr std::size_t kAsciiSeen = 8;
    char asciiMapped_[kAsciiSeen] = {};
    std::size_t asciiCount_ = 0;
    std::size_t growth_ = 1;
};

}  // namespace roz::detail
