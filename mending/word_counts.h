// SPDX-License-Identifier: MIT
// The word counts the dictionary mode chooses by: mending/data/word_counts.tsv
// (made by scripts/make_word_counts.py, sources in mending/data/NOTICE), built
// into the program. One entry per lower-case word:
//   WordCounts::Builtin().Find("řešení")->count > 0
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace roz::mending {

struct WordCount {
    std::uint32_t count = 0;        // occurrences, ranked lists included
    std::uint32_t capitalised = 0;  // of them written with a capital away from a sentence start
    // Of the occurrences in the counted texts (ranked lists left out): those
    // written in lower case, and those of two letters or more in capitals.
    std::uint32_t lower = 0;
    std::uint32_t upper = 0;
};

class WordCounts {
public:
    // Reads lines "word<TAB>count<TAB>capitalised[<TAB>lower<TAB>upper]"; a
    // line that does not parse is skipped.
    explicit WordCounts(std::string_view table);
    // The table built into the program, read once.
    static const WordCounts& Builtin();

    // nullptr for a word the table does not hold; `lower` is lower case.
    const WordCount* Find(std::string_view lower) const;
    std::uint32_t Count(std::string_view lower) const {
        const WordCount* found = Find(lower);
        return found ? found->count : 0;
    }
    // Every word of the table, most frequent first.
    const std::vector<std::string_view>& Words() const noexcept { return words_; }

private:
    std::string text_;
    std::vector<std::string_view> words_;
    std::unordered_map<std::string_view, WordCount> counts_;
};

}  // namespace roz::mending
