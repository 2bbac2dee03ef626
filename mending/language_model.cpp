// SPDX-License-Identifier: MIT
#include "mending/language_model.h"

#include <charconv>
#include <cmath>

#include "mending/model_data.h"

namespace roz::mending {
namespace {

constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
// Trigram keys pack three ids of 21 bits.
constexpr TokenId kTrigramIds = 1u << 21;
// The pair and triple tables leave out what was seen once, which
// Witten-Bell's count of following tokens would hold: each token kept
// stands for about this many (set on the development texts).
constexpr double kPrunedTypes = 5.0;

std::uint64_t Mix(std::uint64_t key) noexcept {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return key;
}

bool ParseCount(std::string_view text, std::uint32_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Calls `line` for every line of `table`, its fields split at tabs (at most 5).
template <typename Line>
void ForEachLine(std::string_view table, Line line) {
    std::string_view fields[5];
    while (!table.empty()) {
        const std::size_t eol = table.find('\n');
        std::string_view rest = table.substr(0, eol);
        table.remove_prefix(eol == std::string_view::npos ? table.size() : eol + 1);
        std::size_t n = 0;
        while (n < 5) {
            const std::size_t tab = rest.find('\t');
            fields[n++] = rest.substr(0, tab);
            if (tab == std::string_view::npos) break;
            rest.remove_prefix(tab + 1);
        }
        line(fields, n);
    }
}

}  // namespace

void LanguageModel::Table::Reserve(std::size_t entries) {
    std::size_t capacity = 16;
    while (capacity < entries + entries / 2) capacity *= 2;
    keys_.assign(capacity, kEmpty);
    values_.assign(capacity, 0);
    size_ = 0;
}

void LanguageModel::Table::Add(std::uint64_t key, std::uint32_t count) {
    if ((size_ + 1) * 3 > keys_.size() * 2) {
        std::vector<std::uint64_t> keys;
        std::vector<std::uint32_t> values;
        keys.swap(keys_);
        values.swap(values_);
        Reserve(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] != kEmpty) Add(keys[i], values[i]);
    }
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t i = Mix(key) & mask;; i = (i + 1) & mask) {
        if (keys_[i] == key) {
            values_[i] += count;
            return;
        }
        if (keys_[i] == kEmpty) {
            keys_[i] = key;
            values_[i] = count;
            ++size_;
            return;
        }
    }
}

std::uint32_t LanguageModel::Table::Get(std::uint64_t key) const {
    if (keys_.empty()) return 0;
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t i = Mix(key) & mask;; i = (i + 1) & mask) {
        if (keys_[i] == key) return values_[i];
        if (keys_[i] == kEmpty) return 0;
    }
}

LanguageModel::LanguageModel(std::string_view unigrams, std::string_view bigrams,
                             std::string_view trigrams) {
    Intern("<s>");
    Intern("<num>");
    ReadUnigrams(unigrams);
    ReadNgrams(bigrams, 2);
    ReadNgrams(trigrams, 3);
    for (const std::uint32_t count : counts_) total_ += count;
    total_ += static_cast<double>(counts_.size()) + 1;
}

const LanguageModel& LanguageModel::Builtin() {
    static const LanguageModel builtin(BuiltinTable(ModelTable::kWordCounts),
                                       BuiltinTable(ModelTable::kBigrams),
                                       BuiltinTable(ModelTable::kTrigrams));
    return builtin;
}

TokenId LanguageModel::Intern(std::string_view token) {
    const auto [it, added] = ids_.emplace(token, static_cast<TokenId>(counts_.size()));
    if (added) counts_.push_back(0);
    return it->second;
}

TokenId LanguageModel::Find(std::string_view token) const {
    const auto it = ids_.find(token);
    return it == ids_.end() ? kUnknown : it->second;
}

void LanguageModel::ReadUnigrams(std::string_view table) {
    ids_.reserve(table.size() / 16);
    ForEachLine(table, [&](const std::string_view* fields, std::size_t n) {
        std::uint32_t count = 0;
        if (n < 2 || fields[0].empty() || !ParseCount(fields[1], count)) return;
        const TokenId id = Intern(fields[0]);
        counts_[id] += count;
    });
}

void LanguageModel::ReadNgrams(std::string_view table, int order) {
    Table& grams = order == 2 ? bigrams_ : trigrams_;
    Table& sums = order == 2 ? bigram_sums_ : trigram_sums_;
    Table& types = order == 2 ? bigram_types_ : trigram_types_;
    const std::size_t known = counts_.size();
    grams.Reserve(table.size() / 16);
    ForEachLine(table, [&](const std::string_view* fields, std::size_t n) {
        std::uint32_t count = 0;
        if (n != static_cast<std::size_t>(order) + 1 || !ParseCount(fields[order], count) ||
            count == 0) {
            return;
        }
        TokenId id[3] = {};
        for (int k = 0; k < order; ++k) {
            if (fields[k].empty()) return;
            id[k] = Intern(fields[k]);
        }
        // A mark or a token the word counts lack counts as often as it
        // stands second in a pair.
        if (order == 2 && id[1] >= known) counts_[id[1]] += count;
        std::uint64_t history = 0, key = 0;
        if (order == 2) {
            history = id[0];
            key = (std::uint64_t{id[0]} << 32) | id[1];
        } else {
            if (id[0] >= kTrigramIds || id[1] >= kTrigramIds || id[2] >= kTrigramIds) return;
            history = (std::uint64_t{id[0]} << 21) | id[1];
            key = (history << 21) | id[2];
        }
        if (grams.Get(key) == 0) types.Add(history, 1);
        grams.Add(key, count);
        sums.Add(history, count);
    });
}

double LanguageModel::Unigram(TokenId w) const {
    const double count = w < counts_.size() ? counts_[w] : 0;
    return (count + 1) / total_;
}

LanguageModel::Context LanguageModel::At(TokenId h2, TokenId h1) const {
    Context c;
    c.h1 = h1 == kUnknown ? kStart : h1;
    c.bigram_sum = bigram_sums_.Get(c.h1);
    if (c.bigram_sum > 0) c.bigram_types = kPrunedTypes * bigram_types_.Get(c.h1);
    if (h2 != kUnknown && h2 < kTrigramIds && c.h1 < kTrigramIds && trigram_sums_.Size() > 0) {
        c.trigram = (std::uint64_t{h2} << 21) | c.h1;
        c.trigram_sum = trigram_sums_.Get(c.trigram);
        if (c.trigram_sum > 0) c.trigram_types = kPrunedTypes * trigram_types_.Get(c.trigram);
    }
    return c;
}

double LanguageModel::Score(TokenId w, const Context& c) const {
    double p = Unigram(w);
    if (c.bigram_sum > 0) {
        const double count = w == kUnknown ? 0 : bigrams_.Get((std::uint64_t{c.h1} << 32) | w);
        p = (count + c.bigram_types * p) / (c.bigram_sum + c.bigram_types);
    }
    if (c.trigram_sum > 0) {
        const double count = w < kTrigramIds ? trigrams_.Get((c.trigram << 21) | w) : 0;
        p = (count + c.trigram_types * p) / (c.trigram_sum + c.trigram_types);
    }
    return std::log(p);
}

}  // namespace roz::mending
