// SPDX-License-Identifier: MIT
// The key the dictionary mode looks words up by: what the rule rows lose or
// confuse folded away, so that a damaged word and the word it came from share
// a key. Lower case; accents stripped (ě, é -> e; ť, ň, ď -> t, n, d; ú, ů ->
// u); w -> v, q -> kv, j -> y; the digraphs sh, zh, th, cz, rz -> s, z, t, c, r.
//   WordKey("Nerešil") == WordKey("neřešil") == "neresil"
//   WordKey("yohn") == WordKey("John"), WordKey("vindovs") == WordKey("Windows")
#pragma once

#include <string>
#include <string_view>

namespace roz::mending {

std::string WordKey(std::string_view word);

// True for a code point the mode treats as a letter of a word: a-z, A-Z and
// the letters of Latin-1 and Latin Extended-A.
bool IsWordLetter(char32_t c) noexcept;

// The code point starting at byte `i` of `text` and its size in bytes; a byte
// that starts no valid sequence gives U+FFFD and size 1.
char32_t DecodeAt(std::string_view text, std::size_t i, std::size_t& size) noexcept;

// The small letter of `c` (itself when it has none), for every letter
// IsWordLetter knows.
char32_t LowerLetter(char32_t c) noexcept;

// Lower case / capitalised first letter / all capitals, for every letter
// IsWordLetter knows.
std::string LowerWord(std::string_view word);
std::string CapitaliseWord(std::string_view word);
std::string UpperWord(std::string_view word);

// Lower case with every accent taken off, and nothing else folded: the word
// as typed without háčky and čárky.
//   Unaccented("Píše") == "pise", Unaccented("wow") == "wow"
std::string Unaccented(std::string_view word);

// Appends the UTF-8 bytes of `c` to `out`.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace roz::mending
