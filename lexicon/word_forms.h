// SPDX-License-Identifier: MIT
// A spelling dictionary's word forms as unmunch expands them, checked and in
// UTF-8 (lexicon's own). The dictionary is taken only when it is what one
// should be: the .aff declares its encoding (SET) and that encoding converts
// to UTF-8; the .dic's first line is the number of its words, and at least
// half of them are there; unmunch ends well and gives valid text without NUL
// bytes, at least half as many forms as that number. Anything else throws
// DictionaryInvalid naming the file.
//
//   DeclaredEncoding("SET ISO8859-2\nTRY aeo\n") == "ISO8859-2"
//   const DictionaryFacts facts = CheckDictionary(location, dic_text, aff_text);
//   ExpandForms({dic, aff, cache, "/usr/bin/unmunch"}, facts, forms);
//   // forms: "žena\nženy\n..." in UTF-8, whatever the dictionary's encoding
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lexicon/lexicon.h"

namespace roz::lexicon {

// The encoding named on the .aff's SET line, "" when there is none.
std::string DeclaredEncoding(std::string_view aff_text);

// The number on the .dic's first line, or -1 when that line is not one.
long long PromisedWords(std::string_view dic_text);

// The first byte of `text` that is not part of valid UTF-8 (overlong forms,
// surrogates and code points above U+10FFFF are invalid), or text.size().
std::size_t FirstInvalidUtf8(std::string_view text) noexcept;

// What the checks of the dictionary's own files found.
struct DictionaryFacts {
    std::string encoding;  // as SET names it
    long long promised;    // the .dic's first line
};

// Checks the .aff's and the .dic's texts: throws DictionaryInvalid naming
// the file that is not what it should be.
DictionaryFacts CheckDictionary(const Location& location, std::string_view dic_text,
                                std::string_view aff_text);

// Runs `location.unmunch` (a path to the program) on the checked dictionary
// and replaces `forms` by the forms in UTF-8, one a line, the last one ending
// in '\n'; returns their number (lines with a form before any '/'). Throws DictionaryInvalid when
// what it gives is not what it should be, or Error when unmunch cannot be run or fails.
std::size_t ExpandForms(const Location& location, const DictionaryFacts& facts,
                        std::vector<char>& forms);

}  // namespace roz::lexicon
