// SPDX-License-Identifier: MIT
// Text operations that both transformations are built from.
//
// A text is UTF-8. One character is one code point; a byte that does not start
// a valid UTF-8 sequence (or continue one) is a character of its own that has
// no case partner and is always copied unchanged.
//
// Case: exactly 66 pairs have a case mapping, a-z/A-Z and 40 accented pairs
// (á/Á, č/Č, ř/Ř, ů/Ů, ž/Ž, ...). Every other character, ß and µ included, has
// none. Two characters are equal ignoring case when UpperText maps them to the
// same character, so c and č differ and so do a, á and ä.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace roz {

// Bytes taken by the character that starts at byte `i` of `text`:
// 1 to 4 for a valid UTF-8 sequence, 1 for any byte that is not one.
std::size_t CharSize(std::string_view text, std::size_t i) noexcept;

// True when byte `p` of s[0, n) starts a character (p == n counts as a start):
// a byte that continues a valid UTF-8 sequence begun at most three bytes before
// does not. Only the bytes s[p-3, p+3) are looked at:
//   IsCharStart("č", 2, 1) == false, IsCharStart("a\x8d", 2, 1) == true
bool IsCharStart(const char* s, std::size_t n, std::size_t p) noexcept;

// Every character with a case partner becomes its capital (UpperText) or its
// small letter (LowerText); everything else is copied. Byte length and
// character positions never change: UpperText("žluťoučký") == "ŽLUŤOUČKÝ".
std::string UpperText(std::string_view text);
std::string LowerText(std::string_view text);

// Write UpperText(text) / LowerText(text) into `out`, which must hold
// text.size() bytes.
void UpperInto(std::string_view text, char* out) noexcept;
void LowerInto(std::string_view text, char* out) noexcept;

// Replaces every occurrence of `pattern` (ignoring case) by `replacement`
// (exactly as written), scanning left to right. Occurrences never overlap and
// replacements are not searched again:
//   ReplaceText("KVAK", "kv", "q")      == "qAK"
//   ReplaceText("aabb", "ab", "a")      == "aab"
// An empty pattern is found nowhere; an empty replacement deletes.
std::string ReplaceText(std::string_view text, std::string_view pattern,
                        std::string_view replacement);

}  // namespace roz
