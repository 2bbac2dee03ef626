// SPDX-License-Identifier: MIT
// How likely a token is after the two before it: a trigram model with
// Witten-Bell smoothing (the tables being pruned, the count of different
// followers scaled up), interpolated down to bigrams and to word counts
// (add-one). Tokens are lower case with their diacritics; punctuation marks
// are tokens of their own, "<s>" starts a sentence, "<num>" stands for a
// number. Built from tables in memory (no I/O), which must outlive the model:
//   unigrams: "word<TAB>count[<TAB>...]" (word_counts.tsv),
//   bigrams:  "w1<TAB>w2<TAB>count", trigrams: "w1<TAB>w2<TAB>w3<TAB>count";
// a line that does not parse is skipped, and either n-gram table may be empty.
//   LanguageModel lm("že\t9\nze\t2\n", ",\tže\t5\n", "");
//   lm.Score(lm.Find("že"), kStart, lm.Find(",")) > lm.Score(lm.Find("ze"), kStart, lm.Find(","))
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace roz::mending {

using TokenId = std::uint32_t;
inline constexpr TokenId kUnknown = 0xFFFFFFFF;  // a token the tables lack
inline constexpr TokenId kNoToken = 0xFFFFFFFE;  // no token at all (an empty place)
inline constexpr TokenId kStart = 0;             // "<s>"
inline constexpr TokenId kNumberToken = 1;       // "<num>"

class LanguageModel {
public:
    LanguageModel(std::string_view unigrams, std::string_view bigrams, std::string_view trigrams);
    // The model of the tables built into the program (mending/data/), read once.
    static const LanguageModel& Builtin();

    TokenId Find(std::string_view token) const;
    // ln P(w | h2 h1); kUnknown for `w` gives the chance of a token seen once
    // in no table, and a history token kUnknown backs off as at a sentence start.
    double Score(TokenId w, TokenId h2, TokenId h1) const { return Score(w, At(h2, h1)); }

    // What a history contributes, looked up once for the many tokens
    // scored after it.
    struct Context {
        TokenId h1 = kStart;
        double bigram_sum = 0, bigram_types = 0;
        std::uint64_t trigram = 0;  // the key of (h2, h1)
        double trigram_sum = 0, trigram_types = 0;
    };
    Context At(TokenId h2, TokenId h1) const;
    double Score(TokenId w, const Context& context) const;
    // The count of a token in the unigrams (0 when unknown).
    std::uint32_t Count(TokenId w) const { return w < counts_.size() ? counts_[w] : 0; }

    // A map of 64-bit keys to 32-bit counts, open addressing.
    class Table {
    public:
        void Reserve(std::size_t entries);
        void Add(std::uint64_t key, std::uint32_t count);
        std::uint32_t Get(std::uint64_t key) const;
        std::size_t Size() const noexcept { return size_; }

    private:
        std::vector<std::uint64_t> keys_;
        std::vector<std::uint32_t> values_;
        std::size_t size_ = 0;
    };

private:
    TokenId Intern(std::string_view token);
    void ReadUnigrams(std::string_view table);
    void ReadNgrams(std::string_view table, int order);
    double Unigram(TokenId w) const;

    std::unordered_map<std::string_view, TokenId> ids_;
    std::vector<std::uint32_t> counts_;
    double total_ = 0;
    Table bigrams_, trigrams_;
    // Per history: the sum of the counts that follow it, and how many
    // different tokens do (Witten-Bell's T).
    Table bigram_sums_, bigram_types_, trigram_sums_, trigram_types_;
};

}  // namespace roz::mending
