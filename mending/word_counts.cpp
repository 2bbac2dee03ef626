// SPDX-License-Identifier: MIT
#include "mending/word_counts.h"

#include <charconv>

#include "mending/model_data.h"

namespace roz::mending {
namespace {

// Turns a tab-separated text table into a lookup from word to counts and a list of the accepted
// words in table order. The constructor copies the table and cuts it line by line, and ParseNumber
// decides whether a number field is usable: an empty field, trailing characters or a value above
// 32 bits drop the whole line. The words in both containers are views into text_, so that string
// must not change while they are in use.
bool ParseNumber(std::string_view text, std::uint32_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

WordCounts::WordCounts(std::string_view table) : text_(table) {
    std::string_view rest = text_;
    while (!rest.empty()) {
        const std::size_t eol = rest.find('\n');
        const std::string_view line = rest.substr(0, eol);
        rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
        const std::size_t tab1 = line.find('\t');
        // Without a first tab the search starts at the end of the line and finds nothing; npos + 1
        // would wrap to 0.
        const std::size_t tab2 =
            line.find('\t', tab1 == std::string_view::npos ? line.size() : tab1 + 1);
        if (tab2 == std::string_view::npos || tab1 == 0) continue;
        WordCount entry;
        const std::size_t tab3 = line.find('\t', tab2 + 1);
        const std::size_t tab4 = tab3 == std::string_view::npos ? tab3 : line.find('\t', tab3 + 1);
        // With three columns tab3 is npos, the length becomes huge, and substr cuts it to the rest
        // of the line.
        if (!ParseNumber(line.substr(tab1 + 1, tab2 - tab1 - 1), entry.count) ||
            !ParseNumber(line.substr(tab2 + 1, tab3 - tab2 - 1), entry.capitalised))
            continue;
        if (tab3 != std::string_view::npos &&
            (tab4 == std::string_view::npos ||
             !ParseNumber(line.substr(tab3 + 1, tab4 - tab3 - 1), entry.lower) ||
             !ParseNumber(line.substr(tab4 + 1), entry.upper)))
            continue;
        const std::string_view word = line.substr(0, tab1);
        // For a repeated word the first line wins, and words_ gets no second entry.
        if (counts_.emplace(word, entry).second) words_.push_back(word);
    }
}

const WordCounts& WordCounts::Builtin() {
    static const WordCounts builtin(BuiltinTable(ModelTable::kWordCounts));
    return builtin;
}

const WordCount* WordCounts::Find(std::string_view lower) const {
    const auto found = counts_.find(lower);
    return found == counts_.end() ? nullptr : &found->second;
}

}  // namespace roz::mending
