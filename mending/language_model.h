// SPDX-License-Identifier: MIT
// How likely a token is after the two before it: a trigram model with
// interpolated Kneser-Ney smoothing (kneser_ney.h), down to the pairs'
// continuation counts, the tokens' and at last the word counts (add-one). Tokens are lower case
// with their diacritics; punctuation marks are tokens of their own, "<s>" starts a sentence,
// "<num>" stands for a number. Built from text tables in memory (no I/O):
//   unigrams: "word<TAB>count[<TAB>...]" (word_counts.tsv),
//   bigrams:  "w1<TAB>w2<TAB>count", trigrams: "w1<TAB>w2<TAB>w3<TAB>count";
// a line that does not parse is skipped, and either n-gram table may be empty;
// or read in place from their binary image (model_image.h), which must then
// outlive the model. Both give the same scores, to the last bit.
//   LanguageModel lm("že\t9\nze\t2\n", ",\tže\t5\n", "");
//   lm.Score(lm.Find("že"), kStart, lm.Find(",")) > lm.Score(lm.Find("ze"), kStart, lm.Find(","))
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "mending/model_image.h"

namespace roz::mending {

using TokenId = std::uint32_t;
inline constexpr TokenId kUnknown = 0xFFFFFFFF;  // a token the tables lack
inline constexpr TokenId kNoToken = 0xFFFFFFFE;  // no token at all (an empty place)
inline constexpr TokenId kStart = 0;             // "<s>"
inline constexpr TokenId kNumberToken = 1;       // "<num>"

class LanguageModel {
public:
    LanguageModel(std::string_view unigrams, std::string_view bigrams, std::string_view trigrams);
    // The model of an image that MakeModelImage wrote, viewed where it lies;
    // throws roz::Error when the bytes are not a whole image (a damaged file).
    static LanguageModel FromImage(std::string_view image);
    // The model of the tables built into the program (mending/data/), read once.
    static const LanguageModel& Builtin();

    TokenId Find(std::string_view token) const;
    // ln P(w | h2 h1); kUnknown for `w` gives the chance of a token no table
    // knows (Smoothing::unknown_share), and a history token kUnknown backs
    // off as at a sentence start.
    double Score(TokenId w, TokenId h2, TokenId h1) const { return Score(w, At(h2, h1)); }

    // What a history contributes, looked up once for the many tokens
    // scored after it: its sums and the mass left to the lower orders, and
    // the ranges of its followers in the image.
    struct Context {
        TokenId h1 = kStart;
        double bigram_sum = 0, bigram_mass = 0;
        double trigram_sum = 0, trigram_mass = 0;
        std::uint32_t pairs_begin = 0, pairs_end = 0, triples_begin = 0, triples_end = 0;
    };
    Context At(TokenId h2, TokenId h1) const;
    double Score(TokenId w, const Context& context) const;
    // The count of a token in the unigrams (0 when unknown).
    std::uint32_t Count(TokenId w) const { return w < image_.tokens ? image_.counts[w] : 0; }

private:
    explicit LanguageModel(std::unique_ptr<const std::string> owned, std::string_view image);
    double Unigram(TokenId w) const;

    std::unique_ptr<const std::string> owned_;  // the image made from text tables
    ModelImage image_;
};

}  // namespace roz::mending
