// SPDX-License-Identifier: MIT
// Reading a line of text into the pieces the mending works on: words (runs
// of letters), marks (punctuation that the language model knows as tokens),
// numbers, white space, and verbatim pieces that pass exactly as written
// (emoticons, links, e-mail addresses, paths, words run together with digits,
// emoji and every other symbol). The pieces cover the text without gaps, so
// writing them back in order gives the text again.
//   Tokenize("no :D viz www.debian.cz, 3x") gives
//     word "no", space, verbatim ":D", space, word "viz", space,
//     verbatim "www.debian.cz", mark ",", space, verbatim "3x"
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace roz::mending {

enum class TokenKind {
    kWord,      // letters only
    kMark,      // one mark: , . ! ? : ; ( ) " „ “ – - …
    kNumber,    // digits, with . , : between them
    kSpace,     // white space, line breaks included
    kVerbatim,  // anything else; never changed
};

struct Token {
    TokenKind kind;
    std::size_t begin;  // byte offsets into the text
    std::size_t size;
};

// The pieces of `text`, in order. Linear in the text's size.
std::vector<Token> Tokenize(std::string_view text);

// True when `token` ends a sentence: . ! ? …
bool EndsSentence(std::string_view mark) noexcept;

}  // namespace roz::mending
