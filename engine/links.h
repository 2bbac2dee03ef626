// SPDX-License-Identifier: MIT
// Web and e-mail addresses and @mentions in a text: the spans that a run with
// KeepLinks copies through untouched, byte for byte.
//
//   FindLinks("viz www.seznam.cz. a @jana") == {{4, 17}, {21, 26}}
//   (the full stop after the address stays outside it)
//
// Spans are found from left to right; each starts at the leftmost place where
// one of these begins, after the end of the span before it (and no two overlap):
// - web: "www.", "http://", "https://" or "ftp://" (any letter case), at the
//   start, after whitespace, after * _ ~ ( [ { < or after a Czech opening
//   quote „ ‚ » «. Then a domain: segments of ASCII letters, digits, _ and -,
//   at least two of them (the www counts), joined by single dots, no _ in the
//   last two. Then anything up to whitespace, < or a closing mark “ ‘ « » ] } >.
//   Trailing ? ! . , : * _ ~ are then dropped, and so is a trailing ) while
//   the span holds more ) than (, and a trailing entity such as &hl;.
// - "mailto:" (any case, same places as web) followed by an e-mail address.
// - e-mail: ASCII letters, digits and . + - _ (after the span before it, or
//   after a character that is none of these), @, then a domain as above
//   (at least two segments; _ allowed) that does not end in - or _.
// - @mention: @ at the start or after a character that is no letter, digit or
//   _ (letters: ASCII, U+00C0..U+024F but × and ÷, U+0370..U+04FF), then
//   ASCII letters, digits, _ and ., without a final dot.
// Nothing else: "www", "a@b", "@" alone and "e-mail@" are no spans.
//
// Whitespace is ASCII space, tab, line break, vertical tab, form feed and
// carriage return. No span holds whitespace, < > ] } or a closing quote, and
// what follows such a character never changes a span before it: a text may be
// split after one (LinkCut) and each side searched on its own.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace roz {

// Bytes [Begin, End) of a text.
struct LinkSpan {
    std::size_t Begin;
    std::size_t End;

    friend bool operator==(const LinkSpan&, const LinkSpan&) = default;
};

// The spans of text[from, end) in order; the bytes before `from` only tell
// what a span there would follow (as when a stream has passed them on).
std::vector<LinkSpan> FindLinks(std::string_view text, std::size_t from = 0);

// The same, appended to `spans`.
void FindLinks(std::string_view text, std::size_t from, std::vector<LinkSpan>& spans);

// Where text[from, end) may be cut: after its last character that no span
// holds, or at `from` when it has none. The spans before the cut are those of
// the whole text, whatever comes after it:
//   LinkCut("ahoj www.x") == 5
std::size_t LinkCut(std::string_view text, std::size_t from = 0);

}  // namespace roz
