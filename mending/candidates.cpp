// SPDX-License-Identifier: MIT
#include "mending/candidates.h"

#include <algorithm>

#include "mending/key.h"

namespace roz::mending {

CandidateFinder::CandidateFinder(const FormSource& forms, const WordCounts& counts,
                                 const LanguageModel& lm)
    : forms_(forms), counts_(counts), lm_(lm) {
    by_key_.reserve(counts.Words().size());
    for (const std::string_view word : counts.Words()) by_key_[WordKey(word)].push_back(word);
}

void CandidateFinder::Add(std::vector<Candidate>& out, std::string_view lower,
                          std::string_view spelling, bool dictionary) const {
    for (Candidate& known : out) {
        if (known.lower != lower) continue;
        if (dictionary && !known.dictionary) {
            known.dictionary = true;
            known.spelling = spelling;
        } else if (dictionary && spelling.empty()) {
            known.spelling.clear();  // the dictionary has it in lower case too
        }
        return;
    }
    Candidate candidate;
    candidate.lower = lower;
    candidate.spelling = spelling;
    candidate.dictionary = dictionary;
    candidate.counted = counts_.Find(lower) != nullptr;
    candidate.id = lm_.Find(lower);
    out.push_back(std::move(candidate));
}

std::vector<Candidate> CandidateFinder::Find(std::string_view typed, std::string_view rows) const {
    std::vector<Candidate> out;
    Add(out, typed, "", false);
    if (typed.size() > kLongest) {
        out[0].rows = Compare(rows, typed);
        return out;
    }
    if (rows != typed && rows.size() <= kLongest) Add(out, rows, "", false);
    std::vector<std::string> forms;
    const std::string keys[] = {WordKey(typed), WordKey(rows)};
    for (const std::string& key : keys) {
        if (&key != keys && key == keys[0]) break;
        forms.clear();
        forms_.Forms(key, forms);
        for (const std::string& form : forms) {
            const std::string lower = LowerWord(form);
            Add(out, lower, lower == form ? std::string_view() : std::string_view(form), true);
        }
        const auto counted = by_key_.find(key);
        if (counted != by_key_.end())
            for (const std::string_view word : counted->second) Add(out, word, "", false);
    }
    if (out.size() > kMost) {
        // The readings stay; of the rest the most frequent.
        const std::size_t readings = rows != typed && rows.size() <= kLongest ? 2 : 1;
        std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(readings), out.end(),
                         [&](const Candidate& a, const Candidate& b) {
                             return lm_.Count(a.id) + a.dictionary > lm_.Count(b.id) + b.dictionary;
                         });
        out.resize(kMost);
    }
    for (Candidate& candidate : out) {
        candidate.typed = Compare(typed, candidate.lower);
        candidate.rows = Compare(rows, candidate.lower);
    }
    return out;
}

}  // namespace roz::mending
